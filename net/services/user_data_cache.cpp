// The cache document of the user-data service: loading, entries, searches, the field
// rules and the protected secret key.
#include "services/user_data_cache.h"

#include <cstring>

#include "core/network_log.h"
#include "core/text_convert.h"

namespace {

// Keeps the cache as one XML document that is reached through an Access, which holds the mutex for
// as long as it lives. Load or CreateEmptyCache gives the document, the searches return nodes
// inside it, and the field functions write reply values into those nodes. Such nodes belong to the
// document, so they must not be used after the Access ends or the document is replaced. The secret
// key is protected on its way in through SetField, and once more for leftovers when Save runs.
constexpr const char* kCacheRootName = "ROOT";
constexpr const char* kEntryName = "USERID";
constexpr const char* kAccountAttribute = "STR";
constexpr const char* kWebAddressList = "ENTERNETADRR";

// Accepts null and rejects nodes that are not elements, so callers can walk raw child lists that
// also hold whitespace text.
bool NameIs(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

xmlNode* FirstChildNamed(const xmlNode* parent, const char* name) {
    if (!parent) return nullptr;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (NameIs(child, name)) return child;
    }
    return nullptr;
}

bool HoldsAccount(xmlNode* entry, const std::string& accountUtf8) {
    // xmlGetProp returns an allocated copy, which has to be freed on the way out; an entry without
    // the attribute matches no account, not even an empty one.
    xmlChar* value = xmlGetProp(entry, reinterpret_cast<const xmlChar*>(kAccountAttribute));
    if (!value) return false;
    const bool same = accountUtf8 == reinterpret_cast<const char*>(value);
    xmlFree(value);
    return same;
}

// Appends an element with the given empty children to parent.
xmlNode* AppendWithFields(xmlNode* parent, const char* name, FieldNames fields) {
    xmlNode* element = XmlNewNode(name);
    // XmlAddChild takes the child first and the parent second.
    for (const char* field : fields) XmlAddChild(XmlNewNode(field), element);
    XmlAddChild(element, parent);
    return element;
}

}  // namespace

UserDataCache::UserDataCache(std::string path, std::shared_ptr<karvo::SecretStore> secrets)
    : m_path(std::move(path)), m_secrets(std::move(secrets)) {}

// Blocks until any other Access is gone. The mutex is not recursive, so a thread must not call
// this again while it still holds one.
UserDataCache::Access UserDataCache::Lock() { return Access(*this); }

// ---------------------------------------------------------------- the document

void UserDataCache::Access::Load(const std::wstring& account) {
    m_cache.m_doc = XmlDoc::LoadFile(m_cache.m_path);
    if (!m_cache.m_doc) CreateEmptyCache(account);
}

void UserDataCache::Access::CreateEmptyCache(const std::wstring& account) {
    m_cache.m_doc = XmlDoc::Create();
    xmlNode* root = m_cache.m_doc.CreateRoot(kCacheRootName);
    // This also saves, so the fresh document replaces the file at once.
    AddUserEntry(root, account);
}

// Builds the entry detached and links it to parent last, just before the save. It doesn't look for
// an existing entry of the account, so calling it twice gives two.
void UserDataCache::Access::AddUserEntry(xmlNode* parent, const std::wstring& account) {
    xmlNode* entry = XmlNewNode(kEntryName);
    XmlSetProp(entry, kAccountAttribute, WideToUtf8String(account).c_str());
    xmlNode* headImage = XmlNewNode("HEADIMG");
    XmlAddChild(XmlNewNode("PATH"), headImage);
    XmlAddChild(headImage, entry);
    AppendWithFields(entry, "SPECIALINFO", kSpecialInfoFields);
    AppendWithFields(entry, "KOIPINFO", kKoipInfoFields);
    for (const char* section : kEmptySections) XmlAddChild(XmlNewNode(section), entry);
    XmlAddChild(entry, parent);
    Save();
}

bool UserDataCache::Access::Save() {
    // Has to run before the write, or clear keys loaded from an older file would go back to disk
    // in clear.
    ProtectClearSecrets();
    return m_cache.m_doc.SaveFile(m_cache.m_path);
}

// ---------------------------------------------------------------- searches

xmlNode* UserDataCache::Access::Root() const {
    xmlNode* root = m_cache.m_doc ? xmlDocGetRootElement(m_cache.m_doc.Get()) : nullptr;
    // A document with a different root element counts as having none, so the searches find nothing
    // in it.
    return NameIs(root, kCacheRootName) ? root : nullptr;
}

xmlNode* UserDataCache::Access::FindSection(const std::wstring& account, const char* section) const {
    const std::string accountUtf8 = WideToUtf8String(account);
    xmlNode* root = Root();
    if (!root) return nullptr;
    // Entries in document order; the first one of the account that holds the section wins.
    for (xmlNode* entry = root->children; entry; entry = entry->next) {
        if (!NameIs(entry, kEntryName) || !HoldsAccount(entry, accountUtf8)) continue;
        // An entry without the section does not end the search: if the first entry of an account
        // lacks USERINFO and the second has it, the second one's is returned.
        if (xmlNode* found = FirstChildNamed(entry, section)) return found;
    }
    return nullptr;
}

xmlNode* UserDataCache::Access::FindOrAddSection(const std::wstring& account, const char* section) {
    if (xmlNode* found = FindSection(account, section)) return found;
    xmlNode* root = Root();
    if (!root) return nullptr;
    // Also reached when the account has an entry that lacks this section; the search then finds it
    // in the added second entry. The section must be one that AddUserEntry creates, otherwise the
    // result is still null.
    AddUserEntry(root, account);
    return FindSection(account, section);
}

xmlNode* UserDataCache::Access::FindHeadImagePath(const std::wstring& account) const {
    const std::string accountUtf8 = WideToUtf8String(account);
    xmlNode* root = Root();
    if (!root) return nullptr;
    for (xmlNode* entry = root->children; entry; entry = entry->next) {
        if (!NameIs(entry, kEntryName) || !HoldsAccount(entry, accountUtf8)) continue;
        for (xmlNode* image = entry->children; image; image = image->next) {
            if (!NameIs(image, "HEADIMG")) continue;
            // A HEADIMG without PATH is passed over and the search goes on, which FindSection
            // could not do because it stops at the first HEADIMG.
            if (xmlNode* path = FirstChildNamed(image, "PATH")) return path;
        }
    }
    return nullptr;
}

XmlNodeList UserDataCache::Access::WebAddressLists() const {
    XmlNodeList lists;
    for (xmlNode* child : XmlChildElements(Root())) {
        if (NameIs(child, kWebAddressList)) lists.push_back(child);
    }
    return lists;
}

xmlNode* UserDataCache::Access::WebAddressListOrNew() {
    if (xmlNode* found = FirstChildNamed(Root(), kWebAddressList)) return found;
    // The new list exists only in memory until something calls Save.
    XmlAddChild(XmlNewNode(kWebAddressList), Root());
    return FirstChildNamed(Root(), kWebAddressList);
}

// ---------------------------------------------------------------- fields

void UserDataCache::Access::CopyField(xmlNode* target, const char* name, const XmlNodeList& row) {
    // Kept in a local because the iterator found below points into this list.
    const XmlNodeList children = XmlChildElements(target);
    auto field = XmlFindChildNode(children, name);
    if (field == children.end()) return;
    // A field absent from the row overwrites the old value with empty text rather than keeping it.
    SetField(*field, XmlFindChildText(row, name));
}

void UserDataCache::Access::CopyFields(xmlNode* target, FieldNames names, const XmlNodeList& row) {
    // A name listed twice, such as IS_HEIGHT, writes the same first element twice with the same
    // text; the second element stays untouched.
    for (const char* name : names) CopyField(target, name, row);
}

void UserDataCache::Access::SetField(xmlNode* field, const std::string& utf8Text) {
    // The element's name alone decides on protection, so callers pass the key in clear like any
    // other text.
    if (NameIs(field, kSecretKeyField)) {
        XmlSetNodeText(field, ProtectedText(utf8Text));
    } else {
        XmlSetNodeText(field, utf8Text);
    }
}

std::string UserDataCache::Access::ReadSecretKey(const XmlNodeList& fields) const {
    const std::string stored = XmlFindChildText(fields, kSecretKeyField);
    if (!karvo::IsProtectedSecret(stored)) return stored;
    // Without a store the result is the same as a failed Unprotect: a log line and an empty key.
    std::optional<std::string> secret = m_cache.m_secrets ? m_cache.m_secrets->Unprotect(stored) : std::nullopt;
    if (!secret) NetLog().Write(1, "SECRETKEY cannot be read back");
    return secret.value_or(std::string());
}

// A secret that cannot be protected is not kept at all: the next reply brings it again.
std::string UserDataCache::Access::ProtectedText(const std::string& secret) const {
    // An empty key stays empty instead of becoming a protected value that would look like a stored
    // key.
    if (secret.empty()) return secret;
    std::optional<std::string> sealed = m_cache.m_secrets ? m_cache.m_secrets->Protect(secret) : std::nullopt;
    if (!sealed) {
        NetLog().Write(1, "SECRETKEY cannot be protected, not cached");
        return std::string();
    }
    return *sealed;
}

// Clear keys of older files are read as they are, but never written back in clear.
void UserDataCache::Access::ProtectClearSecrets() {
    // Covers the entries of all accounts, not just the current one, since the whole document is
    // written.
    for (xmlNode* entry : XmlChildElements(Root())) {
        if (!NameIs(entry, kEntryName)) continue;
        for (xmlNode* section : XmlChildElements(entry)) {
            if (!NameIs(section, "SPECIALINFO")) continue;
            for (xmlNode* field : XmlChildElements(section)) {
                if (!NameIs(field, kSecretKeyField)) continue;
                const std::string stored = XmlNodeText(field);
                // Skipping protected values keeps repeated saves from protecting a key twice. If
                // protection fails, ProtectedText returns empty text and the clear key is removed
                // from the document.
                if (!stored.empty() && !karvo::IsProtectedSecret(stored)) XmlSetNodeText(field, ProtectedText(stored));
            }
        }
    }
}

// ---------------------------------------------------------------- growth rules

XmlNodeList::const_iterator XmlFindChildNode(const XmlNodeList& nodes, const char* name) {
    // The iterator belongs to the list passed in, so that list must outlive it.
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (NameIs(*it, name)) return it;
    }
    return nodes.end();
}

void GrowList(xmlNode* section, size_t rows, const char* entryName, FieldNames fields) {
    if (!section) return;
    // Only ever adds: with 2 entries and rows 5 it appends 3, while 7 entries stay 7, so surplus
    // entries remain.
    for (size_t have = XmlChildElements(section).size(); have < rows; ++have) AppendWithFields(section, entryName, fields);
}

void GrowFieldSets(xmlNode* section, size_t rows, FieldNames fields) {
    if (!section) return;
    // Counts field elements, not sets. With the two USERINFO fields, an empty section and rows 1
    // gets one set; with 2 children and rows 3 the loop runs once, for added = 2, and leaves 4
    // children.
    const size_t have = XmlChildElements(section).size();
    for (size_t added = have; added < rows; ++added) {
        for (const char* field : fields) XmlAddChild(XmlNewNode(field), section);
    }
}
