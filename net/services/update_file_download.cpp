// Files from the update server in fragments, written into a local folder: on a request
// thread (FileDownload) or on the caller's thread with bounded retries (SynFileDownload).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/local_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "services/update_net_work.h"
#include "services/update_packets.h"

namespace {

// SynFileDownload reads each fragment body in this many parts, pausing after each.
constexpr int kFragmentReadParts = 133;

// Downloads one file from the update server as a series of fragments, writing each to disk before
// reading the next. Both ways send one request and then loop over header, body, ParseFileFragment
// and WriteFragToFile until a fragment carries lastFlag 1. FileDownload hands the work to a
// request thread, which uses the shared m_socket under m_fileDownloadLock and reports through the
// callback. SynFileDownload blocks its caller, uses a socket of its own and returns one result
// code. The folder must be in the record before WriteFragToFile, which appends the name to it.
void SetSavePath(FILE_DOWNLOAD_INFO_T& fragment, const std::string& saveDir) {
    const size_t length = std::min(saveDir.size(), sizeof fragment.savePath - 1);
    std::memcpy(fragment.savePath, saveDir.data(), length);
    fragment.savePath[length] = '\0';
}

// A folder that does not fit the save path would silently become another folder.
bool SaveDirFits(const std::string& saveDir) { return saveDir.size() < sizeof(FILE_DOWNLOAD_INFO_T::savePath); }

// Writes a fragment whose name came from the server: only a plain name is written.
int WriteServerFragment(FILE_DOWNLOAD_INFO_T& fragment, const std::string& saveDir) {
    const std::string_view name(fragment.name ? fragment.name : "", static_cast<size_t>(fragment.nameLength));
    if (!IsPlainFileName(name) || !SaveDirFits(saveDir)) return -1;
    // No separator is added between folder and name: "/data/up/" and "a.bin" make
    // "/data/up/a.bin", but "/data/up" would make "/data/upa.bin".
    SetSavePath(fragment, saveDir);
    return WriteFragToFile(fragment);
}

}  // namespace

std::string UpdateNetWork::FileDownloadPacket(int devType, const std::wstring& ver, int fileType,
                                              const std::string& fileName, int fileSize,
                                              const std::string& filePath) const {
    return BuildPacket(kCmdFileDownload, RequestBody()
                                             .AddInt("DEVTYPE", devType)
                                             .AddTextW("VER", ver)
                                             .AddInt("FILETYPE", fileType)
                                             .AddText("FILENAME", fileName)
                                             .AddInt("FILESIZE", fileSize)
                                             .AddText("FILEPATH", filePath)
                                             .Dump());
}

int UpdateNetWork::FileDownload(int devType, std::wstring ver, int fileType, std::string fileName, int fileSize,
                                std::string filePath, std::string saveDir) {
    std::string packet = FileDownloadPacket(devType, ver, fileType, fileName, fileSize, filePath);
    // The lambda owns the packet and the folder, because this call returns while the request may
    // still be running.
    int started = m_workers.Start(
        [this, packet = std::move(packet), saveDir = std::move(saveDir)](RequestControl& control) {
            FileDownloadFun(packet, saveDir, control);
        });
    if (started != 0) NetLog().Write(1, "FileDownload Thread Open Fail,");
    return started;
}

// Runs on a request thread. Its reports carry event kCmdFileFragment, not the request's
// kCmdFileDownload. Each written fragment is reported, then the end with null data: three
// fragments give four calls with result 0.
void UpdateNetWork::FileDownloadFun(const std::string& packet, const std::string& saveDir, RequestControl& control) {
    KARVO_LOG_ENTER("UpdateNetWork::FileDownloadFun");
    if (!m_callback.load() || !m_SUSSrvAddr) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return;
    }
    // Held until the download ends, since m_socket is shared. It comes before SetActiveSocket so
    // that a waiting download does not register a socket another one is using.
    std::lock_guard<std::mutex> guard(m_fileDownloadLock);
    control.SetActiveSocket(&m_socket);
    // Declared after the lock guard and so destroyed before it: on every return the socket is
    // withdrawn and closed while the lock is still held.
    struct Finish {
        RequestControl& control;
        BaseSock& sock;
        // Each download connects afresh, so none finds the socket still connected.
        ~Finish() {
            control.SetActiveSocket(nullptr);
            sock.Close();
        }
    } finish{control, m_socket};

    auto networkFailure = [&] {
        // Read first, because the logging below may change the error code.
        const int code = karvo::LastSocketError();
        NetLog().Write(3, "SceneDownloadFun:NETWORK_ERROR");
        std::printf("NETWORK_ERROR, CMD = %d, ERROR code = %d ERROR Des= %s\n", kCmdFileDownload, code,
                    karvo::SystemErrorText(code).c_str());
        Report(control, nullptr, 0, kCmdFileFragment, kResultNetworkFailed);
    };
    // Cleared so that a code left by earlier work on this thread is not taken for this download's.
    errno = 0;
    const int length = static_cast<int>(packet.size());
    if (!ConnectToServer(m_socket) || m_socket.Send(packet.data(), length) != length) return networkFailure();

    CMD_HEADER_T header;
    std::string body;
    for (;;) {
        std::fputs("circle\n", stdout);
        if (m_socket.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1)
            return networkFailure();
        std::printf("cmd:%d,errcode:%d\n", header.command, header.result);
        if (header.command != kCmdFileFragment) return networkFailure();
        if (header.result != 0) {
            NetLog().Write(4, "SceneDownloadFun failed");
            return networkFailure();
        }
        if (!RecvBody(m_socket, header.bodyLength, body, kReplyBodyCap)) return networkFailure();

        FILE_DOWNLOAD_INFO_T fragment;
        if (!ParseFileFragment(body.data(), body.size(), fragment)) return networkFailure();
        std::printf("namelen:%d\n", fragment.nameLength);
        std::printf("filename:%s\n", fragment.name);
        if (WriteServerFragment(fragment, saveDir) != 0) {
            // The caller must not take an unwritten fragment for a written one.
            Report(control, nullptr, 0, kCmdFileFragment, kResultFragmentNotWritten);
            return;
        }
        // The record lives only for this pass of the loop, so the callback must copy what it wants
        // to keep. Its savePath holds the full path by now.
        Report(control, &fragment, 0, kCmdFileFragment, 0);
        if (fragment.lastFlag == 1) {
            std::fputs("SceneDownloadFun success,circle out\n", stdout);
            Report(control, nullptr, 0, kCmdFileFragment, 0);
            return;
        }
        // Report is already silent after a cancel; this ends the loop as well, leaving the
        // fragments so far in the part file.
        if (control.Cancelled()) return;
    }
}

// Only kResultNetworkFailed is tried again; another result, such as -1 for a missing server or
// kResultFragmentNotWritten, comes back at once.
int UpdateNetWork::SynFileDownload(int devType, std::wstring ver, int fileType, int fileSize, std::string filePath,
                                   std::string saveDir, std::string fileName) {
    const std::string packet = FileDownloadPacket(devType, ver, fileType, fileName, fileSize, filePath);
    int result = SynFileDownloadFun(packet, saveDir, fileName);
    // A failing network is tried again a few times, with a pause, never without end.
    for (int attempt = 1; result == kResultNetworkFailed && attempt < kFileDownloadAttempts; ++attempt) {
        std::printf("error:%d\n", result);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_retryPauseMs.load()));
        // The whole exchange starts again with the same packet. When the server begins with
        // fragment 1, that truncates the part file, so bytes of the failed try are not kept twice.
        // Three attempts mean at most two pauses.
        result = SynFileDownloadFun(packet, saveDir, fileName);
    }
    return result;
}

// One try of SynFileDownload. It needs neither the callback nor m_fileDownloadLock, because the
// socket is local, so it does not wait for a running FileDownload.
int UpdateNetWork::SynFileDownloadFun(const std::string& packet, const std::string& saveDir,
                                      const std::string& fileName) {
    KARVO_LOG_ENTER("UpdateNetWork::SynFileDownloadFun");
    if (!m_SUSSrvAddr) {
        NetLog().Write(1, "Server Addr=NULL");
        return -1;
    }
    BaseSock sock;
    auto finish = [&](int result) {
        if (sock.IsConnected()) std::fputs("close socket\n", stdout);
        sock.Close();
        std::fputs("out SynFileDownloadFun\n", stdout);
        return result;
    };
    auto networkFailure = [&] {
        NetLog().Write(3, "SynFileDownloadFun:NETWORK_ERROR");
        return finish(kResultNetworkFailed);
    };
    const int length = static_cast<int>(packet.size());
    if (!ConnectToServer(sock) || sock.Send(packet.data(), length) != length) return networkFailure();

    CMD_HEADER_T header;
    std::string body;
    for (;;) {
        if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1)
            return networkFailure();
        if (header.command != kCmdFileFragment) {
            std::printf("cmd:%d,errcode:%d\n", header.command, header.result);
            std::fputs("SynFileDownloadFun RecvCMDHeader failed,circle out\n", stdout);
            return finish(kResultNetworkFailed);
        }
        if (header.result != 0) {
            NetLog().Write(4, "SynFileDownloadFun failed");
            return finish(header.result);
        }
        if (header.bodyLength > kReplyBodyCap) return networkFailure();
        // The buffer grows part by part with what arrived, never to the claimed length
        // ahead of the bytes.
        const size_t total = header.bodyLength;
        // Rounded down; the last part takes the rest. For 1000 bytes part is 7, so 132 parts bring
        // 924 and the last one 76. Below 133 bytes part is 0 and the last part brings everything.
        const size_t part = total / kFragmentReadParts;
        body.clear();
        size_t offset = 0;
        for (int i = 0; i < kFragmentReadParts; ++i) {
            const size_t size = i + 1 < kFragmentReadParts ? part : total - offset;
            body.resize(offset + size);
            // The address is taken after resize, which may move the buffer. An empty part passes
            // only if Recv returns 0 for size 0.
            if (sock.Recv(body.data() + offset, static_cast<int>(size)) != static_cast<int>(size))
                return networkFailure();
            offset += size;
            // Also after the last part and after empty ones: at the default 5 ms each fragment
            // takes at least 133 * 5 = 665 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(m_partPauseMs.load()));
        }

        FILE_DOWNLOAD_INFO_T fragment;
        if (!ParseFileFragment(body.data(), body.size(), fragment)) return networkFailure();
        int written;
        if (!fileName.empty()) {
            // The caller's own name replaces the server's.
            delete[] fragment.name;
            // Allocated with new[] because the record's name is released with delete[]. The copy
            // below includes the terminator, where WriteFragToFile stops reading.
            fragment.name = new char[fileName.size() + 1];
            std::memcpy(fragment.name, fileName.c_str(), fileName.size() + 1);
            fragment.nameLength = static_cast<int32_t>(fileName.size());
            // The plain-name check is for names from the server; this one goes straight to the
            // folder test. The comma operator sets the folder before the write.
            written = SaveDirFits(saveDir) ? (SetSavePath(fragment, saveDir), WriteFragToFile(fragment)) : -1;
        } else {
            written = WriteServerFragment(fragment, saveDir);
        }
        if (written != 0) {
            std::fputs("SynFileDownloadFun WriteFragToFile failed,circle out\n", stdout);
            return finish(kResultFragmentNotWritten);
        }
        if (fragment.lastFlag == 1) {
            std::fputs("SynFileDownloadFun success,circle out\n", stdout);
            return finish(0);
        }
    }
}
