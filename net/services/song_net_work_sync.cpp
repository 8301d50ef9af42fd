// The song service's synchronous requests: one exchange on the caller's thread for a
// song's information or its file.
#include <cstring>

#include "core/base_sock.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "main/reply_pattern.h"
#include "main/request_worker.h"
#include "services/song_net_work.h"
#include "services/song_net_work_bodies.h"
#include "services/song_net_work_commands.h"
#include "services/song_replies_info.h"

int SongNetWork::SynSocketWorkFun(const std::string& packet, std::string& body) {
    static constexpr const char* kName = "SongNetWork::SynSocketWorkFun";
    body.clear();
    std::optional<SockAddr> address = SongServer();
    if (!address) return -1;

    BaseSock sock;
    CMD_HEADER_T header;
    // A keep-alive header is the answer here: there is no second header to wait for.
    const bool ok = ConnectAndSend(sock, *address, packet) && RecvReply(sock, header, body, kReplyBodyCap);
    const int lastError = karvo::LastSocketError();
    sock.Close();
    if (!ok) {
        body.clear();
        LogExchangeFailure(ReadCmdHeader(packet.data()).command, lastError);
        KARVO_LOG_IN_THE(kName);
        return kResultNetworkFailed;
    }
    if (header.bodyLength == 0) return header.result;
    return 0;
}

int SongNetWork::SynGetMIDIInfo(const wchar_t* SongID, ISongInfo** out) {
    if (!out) return -1;
    std::string body;
    const int exchanged = SynSocketWorkFun(BuildPacket(kCmdSongInfo, SongIdBody(SessionText(), SongID ? SongID : L"")), body);
    if (exchanged != 0) return exchanged;
    std::optional<InflatedReply> inflated = InflateReply(body.data(), static_cast<int>(body.size()), false);
    if (!inflated) return -1;
    ReplyItems rows = ReadReplyRows(inflated->text.data(), inflated->text.size(), "//T_MusicList");
    if (rows.Empty()) return -1;
    auto info = std::make_unique<SongInfo>();
    // Every row fills the one record, so the last row wins.
    for (const XmlNodeList& fields : rows.Rows()) info->Fill(fields);
    *out = info.release();   // the caller owns it and deletes it through ISongInfo
    return 0;
}

int SongNetWork::SynGetMIDIFile(SYN_MIDIFILE_LIST_T* out, const std::wstring& SongID) {
    if (!out) return -1;
    std::string body;
    const int exchanged = SynSocketWorkFun(BuildPacket(kCmdSongFile, SongIdBody(SessionText(), SongID)), body);
    if (exchanged != 0) return exchanged;
    // The caller takes 0 as "the record holds the song file": an answer without its
    // lead word (a bare keep-alive, a body cut short by the server) holds none.
    if (body.size() < kSongFileLead) return kResultBadReplyBody;
    const size_t dataLength = body.size() - kSongFileLead;
    char* copy = new char[dataLength + 1];   // the exported record frees it with delete[]
    std::memcpy(copy, body.data() + kSongFileLead, dataLength);
    copy[dataLength] = '\0';
    delete[] out->data;
    out->data = copy;
    out->headValue = ReadLittleU32(body.data());
    out->dataLength = static_cast<int32_t>(dataLength);
    return 0;
}
