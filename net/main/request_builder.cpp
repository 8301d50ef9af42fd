/*
 * Packs a command and its body into a request record and hands it to the owner, to run on a new
 * thread or on the caller's. MakeRequest is the step both senders share; they differ in how the
 * record is run and in what they return.
 */
#include "main/request_builder.h"

#include "core/config_file.h"
#include "core/packet.h"
#include "karvo/text_codec.h"

std::unique_ptr<RequestThreadParam> MakeRequest(MainNetWork& owner, int command, const std::string& body,
                                                ReplyHandler handler, RequestExtras extras) {
    auto request = std::make_unique<RequestThreadParam>();
    request->packet = BuildPacket(static_cast<uint16_t>(command), body);
    request->command = command;
    request->owner = &owner;
    request->handler = handler;
    request->inputRecord = std::move(extras.inputRecord);
    request->text = std::move(extras.text);
    return request;
}

int SendRequest(MainNetWork& owner, int command, const std::string& body, ReplyHandler handler,
                RequestExtras extras) {
    const bool numbered = extras.numbered;
    auto request = MakeRequest(owner, command, body, handler, std::move(extras));
    if (numbered) request->requestNo = owner.NextRequestNo();
    // Copied out first, because StartRequest takes the record and its worker may have freed it by
    // the time the call returns.
    const int requestNo = request->requestNo;
    if (owner.StartRequest(std::move(request)) != 0) return -1;
    return numbered ? requestNo : 0;
}

int SendRequestOrRunHere(MainNetWork& owner, int command, const std::string& body, ReplyHandler handler, int async,
                         RequestExtras extras) {
    if (async == 1) return SendRequest(owner, command, body, handler, std::move(extras));
    // A request run here keeps number 0, as extras.numbered is read only by SendRequest.
    return owner.RunSynchronous(MakeRequest(owner, command, body, handler, std::move(extras)));
}

bool UsesKpsCommands(MainNetWork& owner) {
    return ConfigInt(karvo::WideToAnsi(owner.DevTypeText())) == 6;
}
