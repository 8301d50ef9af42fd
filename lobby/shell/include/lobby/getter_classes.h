// The small records the lobby hands to KarvoNet through its getter interfaces.
#pragma once

#include <string>

#include "karvonet/getter_interfaces.h"
#include "karvonet/user_data_records.h"

namespace lobby {

// The account of a login: the typed account and password, device type "6", user type "0".
class UserID_PasswordImpl final : public IUserID_Password {
public:
    UserID_PasswordImpl(std::wstring account, std::wstring password)
        : m_account(std::move(account)), m_password(std::move(password)) {}
    ~UserID_PasswordImpl() { m_password.assign(m_password.size(), L'\0'); }

    const wchar_t* GetUserID() override { return m_account.c_str(); }
    const wchar_t* GetPassword() override { return m_password.c_str(); }
    const wchar_t* GetThirdText() override { return L""; }
    const wchar_t* GetDevType() override { return L"6"; }
    const wchar_t* GetUserType() override { return L"0"; }
    const wchar_t* GetSixthText() override { return L""; }

private:
    std::wstring m_account;
    std::wstring m_password;
};

// The signature and nickname written into the user-data cache after a profile save.
class LocalUserInfo final : public LocalHeartNickName {
public:
    LocalUserInfo(std::wstring signature, std::wstring nickname)
        : m_signature(std::move(signature)), m_nickname(std::move(nickname)) {}
    const wchar_t* GetHeart() override { return m_signature.c_str(); }
    const wchar_t* GetNickName() override { return m_nickname.c_str(); }

private:
    std::wstring m_signature;
    std::wstring m_nickname;
};

// The figures a charge lowered, written into the user-data cache.
class LocalFeeData final : public LocalSpecialCounts {
public:
    LocalFeeData(int freeSongsLeft, int freeRecordingsLeft, std::wstring balance)
        : m_freeSongsLeft(freeSongsLeft), m_freeRecordingsLeft(freeRecordingsLeft), m_balance(std::move(balance)) {}
    int GetVoteCount() override { return m_freeSongsLeft; }
    int GetUploadVideoCount() override { return m_freeRecordingsLeft; }
    const wchar_t* GetIsCurrency() override { return m_balance.c_str(); }

private:
    int m_freeSongsLeft;
    int m_freeRecordingsLeft;
    std::wstring m_balance;
};

// A charge request's OPTTYPE.
inline constexpr int kChargeSong = 1;
inline constexpr int kChargeRecording = 2;

}  // namespace lobby
