// The member data cache "Data/UserDataBase.xml": one USERID entry per account under
// ROOT (its attribute STR the login account text), the web address list shared by all
// accounts, and the rules by which replies write into it. The document is shared by the
// caller's thread and the request threads, so every use goes through one Access.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/xml_doc.h"
#include "karvo/secret_store.h"
#include "services/user_data_fields.h"

class UserDataCache {
public:
    UserDataCache(std::string path, std::shared_ptr<karvo::SecretStore> secrets);

    class Access;
    // Exclusive use of the document while the Access lives. Never call the caller's
    // callback while holding it: the callback may ask the service again.
    Access Lock();

    const std::string& Path() const { return m_path; }

private:
    friend class Access;

    std::mutex m_lock;
    XmlDoc m_doc;                                    // guarded by m_lock
    const std::string m_path;
    const std::shared_ptr<karvo::SecretStore> m_secrets;   // safe for use from any thread
};

class UserDataCache::Access {
public:
    // Loads the file; a missing or damaged one is replaced by a fresh document holding
    // only the account's empty entry.
    void Load(const std::wstring& account);
    // Replaces the document by the root and the account's empty entry, and saves it.
    void CreateEmptyCache(const std::wstring& account);
    // Appends a complete empty entry for the account to parent and saves the file.
    void AddUserEntry(xmlNode* parent, const std::wstring& account);
    // Writes the document through a temporary file renamed over the cache file, so a
    // failed write never leaves half a file; secrets still in clear are protected first.
    bool Save();

    // The root element ROOT; null when the document has none.
    xmlNode* Root() const;
    // The first child element `section` of the account's entry; null when there is no
    // such entry or section. The attribute is compared as text, so no account name can
    // select another member's entry.
    xmlNode* FindSection(const std::wstring& account, const char* section) const;
    // As FindSection; when the account has no entry yet, one is added to the root (and
    // saved) and the search repeated.
    xmlNode* FindOrAddSection(const std::wstring& account, const char* section);
    // The account's HEADIMG/PATH element; null when missing.
    xmlNode* FindHeadImagePath(const std::wstring& account) const;
    // Every ENTERNETADRR element under the root, in document order.
    XmlNodeList WebAddressLists() const;
    // The first ENTERNETADRR under the root, appended empty when there is none.
    xmlNode* WebAddressListOrNew();

    // The field copy rule: the first child of target named `name` gets the row's first
    // field of that name (empty without one); nothing happens without such a child. The
    // secret key is stored protected.
    void CopyField(xmlNode* target, const char* name, const XmlNodeList& row);
    void CopyFields(xmlNode* target, FieldNames names, const XmlNodeList& row);
    // Sets a field element's whole content, the secret key protected.
    void SetField(xmlNode* field, const std::string& utf8Text);
    // The secret key field of a section, readable again (a clear value of an older file
    // is taken as it is); empty when it cannot be read back.
    std::string ReadSecretKey(const XmlNodeList& fields) const;

private:
    friend class UserDataCache;
    explicit Access(UserDataCache& cache) : m_guard(cache.m_lock), m_cache(cache) {}

    std::string ProtectedText(const std::string& secret) const;
    void ProtectClearSecrets();

    std::unique_lock<std::mutex> m_guard;
    UserDataCache& m_cache;
};

// The position of the first node of the list whose element name equals name, byte for
// byte; end() when there is none.
XmlNodeList::const_iterator XmlFindChildNode(const XmlNodeList& nodes, const char* name);

// The list growth rule: when the section has fewer element children than rows, appends
// the missing entries, each an element entryName holding the fields empty, in order.
void GrowList(xmlNode* section, size_t rows, const char* entryName, FieldNames fields);
// The same for a section that holds its field elements directly: one set of fields
// stands for one entry, and every field element counts as one child.
void GrowFieldSets(xmlNode* section, size_t rows, FieldNames fields);
