// The exported interface of the main, login and pay services. One process-wide object
// behind it, made by the first CreateInstance and counted. The order of the virtual
// operations is the contract with the programs: never move a slot.
#pragma once

#include <cstdint>
#include <string>

#include "karvonet/export.h"
#include "karvonet/net_callback.h"

// Defines the abstract class through which programs reach the main, login and pay services by
// virtual call, so that they need not know the implementing class. A program gets the shared
// object, gives it a callback and then starts operations; outcomes come back through that callback
// as untyped data with an event number, except where a method has an output argument or a text
// return. The records are only forward-declared because they appear here solely as pointers and
// references, so a caller includes the header of each record it fills in or reads.
class ICParsePacket;
class IChargeFeeinParam;
class IUserStateInfo;
class KPS_IAddAlbumInfo;
class IAlbumInfoWithVolume;
struct AlbumInfoWithScore;
struct SongInfoRecord;
struct UserProfileRecord;
struct FriendSearchRequest;
struct FriendNoteRecord;
struct ChatSearchRequest;
struct UndoMsgPageRequest;
struct HeadImageFileRecord;
struct LocalSettingRecord;
struct ToneUserRecord;
struct DDResultRecord;

// Holds no data, only the table of operations. The numbers at the line ends count declarations,
// not table entries: under the Itanium C++ ABI, which GCC and Clang follow on Linux, a virtual
// destructor takes two entries, so operation n sits at entry n + 1 (SetCallBackFunc, number 1, at
// entry 2). Changing a parameter list breaks built programs just as moving a slot does, because
// they go on passing the old arguments.
class KARVONET_API CMainInterface {
public:
    // Has to be spelled out because the declared copy constructor suppresses the implicit default
    // one. With pure virtual operations in the class, both constructors can run only as part of a
    // derived object.
    CMainInterface() = default;
    CMainInterface(const CMainInterface&) = default;
    // There is no member to copy, so assigning through the interface leaves the target as it was.
    CMainInterface& operator=(const CMainInterface&) { return *this; }

    // Static, so it takes no slot. As the object is counted, match each call with one
    // ReleaseInstance, and do not use the pointer after giving up your own count.
    static CMainInterface* CreateInstance();
    static int ReleaseInstance();

    // The one virtual here that is not pure, so the library must define it. Under the Itanium ABI
    // it is also the key function: the class's table and type information are emitted where its
    // body is compiled.
    virtual ~CMainInterface();                                                        // 0
    // Set this before starting an operation whose result matters. NetCallback has no user-data
    // argument, so the receiver must find its own state by other means, and it must tell from the
    // event which record type the data pointer has.
    virtual void SetCallBackFunc(NetCallback callback) = 0;                           // 1
    virtual void SetDevType(const wchar_t* devType) = 0;                              // 2
    virtual const wchar_t* GetDevType() = 0;                                          // 3
    virtual int GetServerList() = 0;                                                  // 4
    // Standard strings cross the library boundary here and in many later slots, by value or by
    // reference. Program and library must therefore be built with the same std::string and
    // std::wstring layout; with libstdc++ that includes the same _GLIBCXX_USE_CXX11_ABI setting.
    virtual int GetKISSrvList(std::wstring areaId) = 0;                               // 5
    virtual int GetKNSSrvList() = 0;                                                  // 6
    virtual char* DupSessionID(char* previous) = 0;                                   // 7
    virtual std::string& GetSessionID(std::string& out) = 0;                          // 8
    virtual void SetSessionInfo(const std::string& sessionId, const std::wstring& userId) = 0;  // 9
    virtual int UserRegist() = 0;                                                     // 10
    virtual int UserRegistByMachineNo(const std::wstring& machineNo) = 0;             // 11
    virtual int KisLogCheck(const std::wstring* account) = 0;                         // 12
    // A bare pointer carries no element count, so the compiler cannot check how many strings the
    // caller supplies. The same holds for ChangePassword.
    virtual int KisAcountCheck(const std::wstring* texts) = 0;                        // 13
    virtual int FGroopInfo() = 0;                                                     // 14
    virtual int FGroopMember(int currentPage, int pageCount, int groupId, int getType) = 0;  // 15
    virtual int UpdateGroopMember(const std::wstring& userId, const std::wstring& friendId, int groupId) = 0;  // 16
    virtual int FInfo(const std::wstring& userId) = 0;                                // 17
    virtual int ChangeUInfo(const UserProfileRecord& profile) = 0;                    // 18
    virtual int DeleteFriend(const std::wstring& friendId) = 0;                       // 19
    virtual int DeleteAccount(std::wstring userId) = 0;                               // 20
    virtual int GetUserList(int currentPage, int pageCount) = 0;                      // 21
    virtual int GetUserListByMachineNo(const std::wstring& machineNo, int currentPage, int pageCount) = 0;  // 22
    virtual int SearchFriend(const FriendSearchRequest& search) = 0;                  // 23
    virtual int AndFriendWithNote(const FriendNoteRecord& friendNote) = 0;            // 24
    virtual int AndFriend(const std::wstring& friendId, int groupId) = 0;             // 25
    virtual int DeleteFromBlacklist(const std::wstring& userId) = 0;                  // 26
    virtual int RandomMatch(const std::wstring& sex) = 0;                             // 27
    virtual int AndSongInfoToSongBook(const SongInfoRecord* song) = 0;                // 28
    virtual int DeleteSongInfoFromSongBook(int id) = 0;                               // 29
    // The page arguments are in the reverse order of GetUserList and FGroopMember, and since both
    // are int a swap compiles silently. For current page 2 and page count 20, this call is (20, 2)
    // but GetUserList is (2, 20). SongInfoFromHistorySongList and GetOfflineMsg use the order
    // shown here.
    virtual int SongInfoFromSongBook(int pageCount, int currentPage) = 0;             // 30
    virtual int AndSongInfoToHistorySongList(const SongInfoRecord* song) = 0;         // 31
    virtual int DeleteSongInfoFromHistorySongList(int id) = 0;                        // 32
    virtual int SongInfoFromHistorySongList(int pageCount, int currentPage) = 0;      // 33
    virtual int ChangePassword(const std::wstring* texts) = 0;                        // 34
    virtual int SearchChatInfo(const ChatSearchRequest& request) = 0;                 // 35
    virtual int AddFriendChat(const FriendNoteRecord& friendNote) = 0;                // 36
    virtual int GetOfflineMsg(int pageCount, int currentPage) = 0;                    // 37
    // Takes no id, so a caller cannot pick out a single message, unlike with DeleteUndoMsg.
    virtual int DeleteOfflineMsg() = 0;                                               // 38
    virtual int UploadHeadImg(const HeadImageFileRecord* file) = 0;                   // 39
    virtual int GetHeadImg(std::wstring userId) = 0;                                  // 40
    virtual int ChangeHeadImg(const std::string& url) = 0;                            // 41
    virtual int GetUndoMsg(const UndoMsgPageRequest& request) = 0;                    // 42
    // The id is text here, while UndoMsgRecord delivers ID as an int, so it must be converted
    // first: 17 becomes L"17", for instance with std::to_wstring.
    virtual int DeleteUndoMsg(const std::wstring& id) = 0;                            // 43
    virtual int IsFriend(const std::wstring& friendId) = 0;                           // 44
    virtual int SearchHistoryChat(int currentPage, int pageCount, const std::wstring& friendId,
                                  const std::wstring& startTime, const std::wstring& endTime) = 0;  // 45
    // The friend id comes last here but before the times in SearchHistoryChat. All four arguments
    // are texts, so passing (id, friend, start, end) compiles and puts the friend id in startTime,
    // the start in endTime and the end in friendId.
    virtual int DeleteHistoryChatInfo(const std::wstring& id, const std::wstring& startTime,
                                      const std::wstring& endTime, const std::wstring& friendId) = 0;  // 46
    virtual int GetChatFriendInfo(const std::wstring& startTime, const std::wstring& endTime) = 0;  // 47
    // The answer uses TwoWStringRecord with the logout time first. GetAreaInfo's reply has the
    // same type with an id and a name in it, so only the event tells the two apart.
    virtual int GetLoginLogoutTime() = 0;                                             // 48
    virtual int GetOfflineChatFriendIDList(const std::wstring& startTime, const std::wstring& endTime) = 0;  // 49
    virtual int ChangeGroopInfo(int groupId, const std::wstring& groupName) = 0;      // 50
    virtual int AddFGroop(const std::wstring& groupName) = 0;                         // 51
    virtual int DeleteFGroop(int groupId) = 0;                                        // 52
    virtual int ChangeFBeizhu(const std::wstring& friendId, const std::wstring& remarkName) = 0;  // 53
    // The argument is a group id, not a friend's; DeleteFriend is the call that names a single
    // friend.
    virtual int DeleteFGroopMember(int groupId) = 0;                                  // 54
    virtual int QuitKis() = 0;                                                        // 55
    virtual int ResetSession() = 0;                                                   // 56
    virtual int UserRegistNotIE(const std::wstring& email, const std::wstring& userId,
                                const std::wstring& password) = 0;                    // 57
    virtual int FindPassword(const std::wstring& userId, int option) = 0;             // 58
    // The getters are read before the call returns, so the caller may destroy its object
    // afterwards. The library cannot delete it through this pointer, as the interface's destructor
    // is protected.
    virtual int KPSAddAlbumInfo(KPS_IAddAlbumInfo* album) = 0;                        // 59
    virtual int AddAlbumInfoWithVolume(IAlbumInfoWithVolume* album) = 0;              // 60
    virtual int AddAlbumInfo(const std::wstring& micId, const std::wstring& albumName,
                             const std::wstring& albumLen, const std::wstring& albumTime) = 0;  // 61
    virtual int GetAlbumInfo(int currentPage, int pageSize) = 0;                      // 62
    // Pass the PLAYID of an AlbumMicRecord, not its ID, despite the parameter's name; both are
    // wide strings, so the compiler does not notice a mix-up.
    virtual int DeleteAlbumInfo(const std::wstring& id) = 0;                          // 63
    virtual int GetKNSSrvAddr(std::string& ip, uint16_t& port) = 0;                   // 64
    virtual int AddAlbumInfoWithScore(const AlbumInfoWithScore* album) = 0;           // 65
    virtual int GetUserSpecialInfo() = 0;                                             // 66
    virtual int GetAreaInfo(int typeId) = 0;                                          // 67
    virtual int GetOperatePermission(int option) = 0;                                 // 68
    virtual int KtvOperateUpload(const std::wstring& songId, const std::wstring& songName, int option) = 0;  // 69
    virtual int ChargeOperateUpload(int option, const std::wstring& songId, const std::wstring& songName) = 0;  // 70
    // ChargeFeeinParam copies the request through its getters, turning a null text into an empty
    // one, so that the request can outlive the caller's object. The result reaches the callback as
    // an IChargeFeeBack.
    virtual int KPSChargeOperateUpload(IChargeFeeinParam* charge) = 0;                // 71
    virtual int KPSGetChargeOrderNo() = 0;                                            // 72
    virtual int AddMyPitch(int tone) = 0;                                             // 73
    virtual int ChangeMyPitch(int tone) = 0;                                          // 74
    virtual int DeleteMyPitch() = 0;                                                  // 75
    virtual int GetMyPitch() = 0;                                                     // 76
    virtual int GetUserID(std::wstring& out) = 0;                                     // 77
    virtual int GetUserIDAnsi(std::string& out) = 0;                                  // 78
    // The async argument, found again in slots 80, 81 and 95 to 104, selects how the call runs. In
    // a synchronous run the callback executes on the caller's thread, so a non-recursive lock that
    // is held around the call and also taken in the callback would deadlock.
    virtual int AddLocalSetting(const LocalSettingRecord* settings, int async) = 0;   // 79
    virtual int GetLocalSetting(int async) = 0;                                       // 80
    virtual int ChangeLocalSetting(const LocalSettingRecord* settings, int async) = 0;  // 81
    // The tone calls take user ids as narrow std::string, whereas the friend calls take
    // std::wstring. Neither converts implicitly to the other.
    virtual int AddPersonalTone(int askFlag, const std::string& toneUserId) = 0;      // 82
    virtual int GetPersonalTone() = 0;                                                // 83
    virtual int ChangePersonalTone(int askFlag, const std::string& toneUserId) = 0;   // 84
    virtual int AddToneUser(const ToneUserRecord* user) = 0;                          // 85
    virtual int GetToneUser() = 0;                                                    // 86
    virtual int ChangeToneUser(const ToneUserRecord* user) = 0;                       // 87
    virtual int GetUserToneHeadimg(const std::string& toneUserId) = 0;                // 88
    virtual int UploadToneUserHeadimg(int firstValue, int secondValue, const std::wstring& path) = 0;  // 89
    virtual int ChangeToneUserImg(const std::string& toneUserId, const std::string& imageAddress) = 0;  // 90
    virtual int KisPublicFun(ICParsePacket* records) = 0;                             // 91
    virtual int SortKnsSrvList() = 0;                                                 // 92
    // The port is text here but a uint16_t in GetKNSSrvAddr, so a numeric port has to be formatted
    // first: 8080 becomes "8080".
    virtual int TestKisNet(const std::string& ip, const std::string& port) = 0;       // 93
    virtual int KpsPublicFun(ICParsePacket* records) = 0;                             // 94
    virtual int AddOrChangeTone(const DDResultRecord* result, int async) = 0;         // 95
    virtual int RemoveDDResult(int singerId, int async) = 0;                          // 96
    virtual int GetDDResult(int async) = 0;                                           // 97
    virtual int AddModifyDDPicture(int singerId, const std::wstring& path, const std::wstring& name, int async) = 0;  // 98
    virtual int RemoveDDPicture(int singerId, int async) = 0;                         // 99
    virtual int GetDDPictrue(const std::string& folder, int async) = 0;               // 100
    virtual int RemoveALLDD(int async) = 0;                                           // 101
    virtual int GetLocalIP(int async) = 0;                                            // 102
    virtual int GetUserTone(int async) = 0;                                           // 103
    // The reply is an IUserRightList, whose four getters each give 1 or 0.
    virtual int GetUserRight(int async) = 0;                                          // 104
    virtual int GetPauseMsg(int deviceType) = 0;                                      // 105
    virtual int SetUserState(IUserStateInfo* info) = 0;                               // 106
    // The sound needs its own length because raw bytes may contain zeros, while hertz has no
    // length argument beside it. As this is the last slot, new operations go after it: programs
    // built earlier then still find every slot where they expect it, but a program using a new
    // slot needs a library that has it.
    virtual int SaveUserTone(int tone, const wchar_t* hertz, int sex, const char* sound, int soundLength,
                             int treble) = 0;                                         // 107
};
