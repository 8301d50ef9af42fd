// The account a login keeps: a copy of the caller's IUserID_Password, so the caller's
// object may go as soon as LogIn returns.
#pragma once

#include <string>

#include "karvonet/getter_interfaces.h"

class CUserID_PasswordImpl final : public IUserID_Password {
public:
    CUserID_PasswordImpl() = default;
    // Reads the six getters in slot order; a null text is kept as an empty one.
    explicit CUserID_PasswordImpl(IUserID_Password& source);
    CUserID_PasswordImpl(const CUserID_PasswordImpl& other) = default;
    CUserID_PasswordImpl& operator=(const CUserID_PasswordImpl& other);
    ~CUserID_PasswordImpl();

    const wchar_t* GetUserID() override { return m_texts[0].c_str(); }
    const wchar_t* GetPassword() override { return m_texts[1].c_str(); }
    const wchar_t* GetThirdText() override { return m_texts[2].c_str(); }
    const wchar_t* GetDevType() override { return m_texts[3].c_str(); }
    const wchar_t* GetUserType() override { return m_texts[4].c_str(); }
    const wchar_t* GetSixthText() override { return m_texts[5].c_str(); }

private:
    std::wstring m_texts[6];
};
