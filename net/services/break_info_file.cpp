// The upload resume file on disk, rewritten by rename so it is never half written.
#include "services/break_info_file.h"

#include <cstdio>
#include <cstring>

#include "core/network_log.h"
#include "core/xml_doc.h"

namespace {

constexpr const char* kResumeRootName = "NewDataSet";
constexpr const char* kResumeRowName = "V_MusicList";
constexpr const char* kAnyResumeRowPath = "//V_MusicList";

bool FileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// Drops the indentation a saved file carries, so that the next save indents afresh
// rather than keeping the blanks of removed rows.
void DropBlankText(xmlNode* node) {
    for (xmlNode* child = node->children; child != nullptr;) {
        xmlNode* following = child->next;
        if (xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropBlankText(child);
        }
        child = following;
    }
}

// The rows of the file: the root's own "V_MusicList" children. A row is never looked
// for deeper down: a row inside another would be freed with its parent.
XmlNodeList Rows(const XmlDoc& doc) {
    XmlNodeList rows;
    for (xmlNode* child : XmlChildElements(XmlRootElement(doc)))
        if (XmlNodeName(child) == kResumeRowName) rows.push_back(child);
    return rows;
}

// The file's document when it is one of ours with at least one row; otherwise an
// empty one, which a write then replaces. An unreadable file counts as empty, and so
// does a malformed one: a row anywhere but directly under the root.
XmlDoc LoadRows(const std::string& path) {
    if (!FileExists(path)) return {};
    XmlDoc doc = XmlDoc::LoadFile(path);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.Get()) : nullptr;
    if (!root || XmlNodeName(root) != kResumeRootName) return {};
    const size_t rows = Rows(doc).size();
    if (rows == 0 || doc.SelectNodes(kAnyResumeRowPath).size() != rows) return {};
    DropBlankText(root);
    return doc;
}

int RowUploadID(const xmlNode* row) { return XmlFindChildInt(XmlChildElements(row), "UploadID"); }

// Removes the rows of the upload id; true when one was removed.
bool RemoveRows(XmlDoc& doc, int uploadId) {
    bool removed = false;
    for (xmlNode* row : Rows(doc)) {
        if (RowUploadID(row) != uploadId) continue;
        XmlRemoveNode(row);
        removed = true;
    }
    return removed;
}

}  // namespace

int WriteBreakInfoRow(const std::string& path, const BreakInfo& record) {
    if (path.empty()) return -1;
    XmlDoc doc = LoadRows(path);
    xmlNode* root = nullptr;
    if (doc) {
        RemoveRows(doc, record.uploadID);
        root = xmlDocGetRootElement(doc.Get());
    } else {
        doc = XmlDoc::Create();
        root = doc ? doc.CreateRoot(kResumeRootName) : nullptr;
    }
    xmlNode* row = XmlNewNode(kResumeRowName);
    XmlAddChild(XmlNewIntNode("UploadID", record.uploadID), row);
    XmlAddChild(XmlNewTextNode("Filename", record.filename), row);
    XmlAddChild(XmlNewIntNode("Blockseq", record.blockseq), row);
    if (!XmlAddChild(row, root)) return -1;
    return doc.SaveFile(path) ? 0 : -1;
}

void DeleteBreakInfoRows(const std::string& path, int uploadId) {
    if (path.empty()) return;
    XmlDoc doc = LoadRows(path);
    if (!doc) return;
    RemoveRows(doc, uploadId);
    doc.SaveFile(path);
}

int ReadBreakInfoRow(const std::string& path, BreakInfo& record) {
    if (path.empty() || record.uploadID == 0) {
        NetLog().Write(4, "== filename || NULL == breakinfo.uploadID");
        return -1;
    }
    if (!FileExists(path)) {
        NetLog().Write(4, "NULL == (fp = fopen(filename.c_str()");
        return -1;
    }
    XmlDoc doc = LoadRows(path);
    const XmlNodeList rows = Rows(doc);
    for (const xmlNode* row : rows) {
        if (RowUploadID(row) != record.uploadID) continue;
        const XmlNodeList fields = XmlChildElements(row);
        record.blockseq = XmlFindChildInt(fields, "Blockseq");
        record.filename = XmlFindChildText(fields, "Filename");
        return 1;
    }
    if (rows.empty()) NetLog().Write(4, "%s", path.c_str());
    else NetLog().Write(4, "return 0");
    return 0;
}
