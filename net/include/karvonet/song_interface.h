// The exported interface of the song-data service: song, singer and menu lists, song
// information and files, scene files. The order of the virtual operations is the
// contract with the programs.
#pragma once

#include <string>

#include "karvonet/exported_structs.h"
#include "karvonet/export.h"
#include "karvonet/net_callback.h"
#include "karvonet/song_records.h"

// One song's information as the synchronous information request hands it out. The
// caller owns it and deletes it through the virtual destructor; each text stays valid
// while the record lives.
class KARVONET_API ISongInfo {
public:
    ISongInfo();
    ISongInfo(const ISongInfo&) = default;
    ISongInfo& operator=(const ISongInfo&) = default;

    virtual ~ISongInfo();                          // 0
    virtual const wchar_t* GetSongID() = 0;        // 1
    virtual const wchar_t* GetSongName() = 0;      // 2
    virtual const wchar_t* GetSongPy() = 0;        // 3
    virtual const wchar_t* GetLanguageCode() = 0;  // 4
    virtual const wchar_t* GetSongNum() = 0;       // 5
    virtual const wchar_t* GetSongAddress() = 0;   // 6
    virtual const wchar_t* GetSongType() = 0;      // 7
    virtual const wchar_t* GetSongBh() = 0;        // 8
    virtual const wchar_t* GetSongerYg() = 0;      // 9
    virtual const wchar_t* GetSingerName() = 0;    // 10
    virtual const wchar_t* GetSingerPy() = 0;      // 11
    virtual const wchar_t* GetFlash1() = 0;        // 12
    virtual const wchar_t* GetFlash2() = 0;        // 13
    virtual const wchar_t* GetFlash3() = 0;        // 14
    virtual const wchar_t* GetFlash4() = 0;        // 15
    virtual const wchar_t* GetFlash5() = 0;        // 16
    virtual const wchar_t* GetSingerNo() = 0;      // 17
    virtual const wchar_t* GetSingerBh() = 0;      // 18
};

class KARVONET_API CSongInterface {
public:
    CSongInterface() = default;
    CSongInterface(const CSongInterface&) = default;
    CSongInterface& operator=(const CSongInterface&) { return *this; }

    // The shared object: made by the first call (reading its servers from config.ini,
    // or taking the owner's song and scene servers), counted by every call.
    static CSongInterface* CreateInstance();
    static CSongInterface* CreateInstance(void* owner);
    static int ReleaseInstance();

    // Asynchronous requests return their request number (from 1 per instance), or -1
    // when no worker started (no callback follows then).
    virtual ~CSongInterface();                                                          // 0
    virtual void SetMainNetWork(void* owner) = 0;                                       // 1
    virtual void SetCallBackFunc(NetCallback callback) = 0;                             // 2
    virtual int GetSongList(int RecordCount, int CurrPage, int TYPE, const std::wstring& KeyWord) = 0;    // 3
    virtual int GetSingerList(int RecordCount, int CurrPage, int TYPE, const std::wstring& KeyWord) = 0;  // 4
    virtual int GetMIDIInfo(const std::wstring& SongID) = 0;                            // 5
    // On the caller's thread: 0 and a new record through out, or a failure code.
    virtual int SynGetMIDIInfo(const wchar_t* SongID, ISongInfo** out) = 0;             // 6
    virtual int GetMIDIFile(const std::wstring& SongID) = 0;                            // 7
    // On the caller's thread: 0 only with the song file in out, or a failure code.
    virtual int SynGetMIDIFile(SYN_MIDIFILE_LIST_T* out, const std::wstring& SongID) = 0;  // 8
    virtual int GetMenuList() = 0;                                                      // 9
    virtual int GetSceneVersion(int downtype, int sceneid, int fileext) = 0;            // 10
    virtual int SceneDownload(int downtype, int sceneid, int fileext, int filecount,
                              const std::wstring& verno) = 0;                           // 11
    virtual int GetBaiJiaXing(SongQueryRecord* query) = 0;                              // 12
    virtual int GetFirstWordOfSing(SongQueryRecord* query) = 0;                         // 13
    virtual int UserLogin() = 0;                                                        // 14
    virtual int UserLogout() = 0;                                                       // 15
    virtual int GetKod2SongList(SongQueryRecord* query) = 0;                            // 16
    virtual int GetKod2Singer(SongQueryRecord* query) = 0;                              // 17
    virtual int GetNetSongMenuVersion() = 0;                                            // 18
    virtual int GetNetSongMenuList(std::wstring VERSION) = 0;                           // 19
    virtual void SetSessionID(const std::string& session) = 0;                          // 20
};
