// Compiled, not run: a program that includes only the room interface can log a member in
// with an account of its own.
#include "karvonet/room_interface.h"

namespace {

class OwnAccount final : public IUserID_Password {
public:
    const wchar_t* GetUserID() override { return L"member"; }
    const wchar_t* GetPassword() override { return L"secret"; }
    const wchar_t* GetThirdText() override { return L""; }
    const wchar_t* GetDevType() override { return L"6"; }
    const wchar_t* GetUserType() override { return L"0"; }
    const wchar_t* GetSixthText() override { return L""; }
};

}  // namespace

int LogInWithOwnAccount(CRoomInterface& room) {
    OwnAccount account;
    return room.LogIn(&account, 1, 0);
}
