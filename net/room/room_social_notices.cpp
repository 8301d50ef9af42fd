// The friend, message and account notices: friend and sing requests and their answers,
// text messages, friend and state changes, system texts, logins elsewhere, fees, the
// service pause message and the answers to the generic short request.
#include "karvonet/charge_records.h"
#include "karvonet/room_records.h"
#include "karvonet/user_state_records.h"
#include "room/room_net_work.h"
#include "room/room_notice_family.h"

namespace {

// A notice that hands over the last ITEM's value alone (without ITEM: as its NoticeSpec says).
template <typename Value, typename ReadRow>
int LastValueNotice(const RoomNotice& notice, const NoticeSpec& spec, ReadRow readRow) {
    // When OpenNotice yields nothing, this template adds no report and no leave line of its own;
    // the caller sees just the -1.
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    // Value-initialised, so that opened items without a single row still report a defined, empty
    // value.
    Value value{};
    // Each row overwrites the one before. With three ITEMs whose USERID is 7, 8 and 9, the value
    // reported is 9.
    for (const XmlNodeList& fields : items->Rows()) value = readRow(fields);
    // The receiver gets the address of a local variable, which ends with this call of the
    // template. It must be read as exactly the Value type named by the notice, since the pointer
    // carries no type.
    notice.Report(&value, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

// The row reader shared by the notices that need nothing but the user id: two pass it to
// LastValueNotice, and RecvLoginAgainNotify calls it for each row.
std::wstring ReadUserId(const XmlNodeList& fields) { return XmlFindChildTextW(fields, "USERID"); }

}  // namespace

namespace RecvRoomNetWork {

// The lambda turns the child elements of one ITEM into one record, and ListNotice does the rest.
// Most notices below follow this pattern and differ in the record type, the fields read and the
// rule for a body without ITEM.
int RecvJoinFriendRequest(const RoomNotice& notice) {
    return ListNotice<JoinFriendRequestItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvJoinFriendRequest"},
                                             [](const XmlNodeList& fields) {
                                                 JoinFriendRequestItem item;
                                                 item.MYID = XmlFindChildTextW(fields, "MYID");
                                                 item.MYNICKNAME = XmlFindChildTextW(fields, "MYNICKNAME");
                                                 item.FRIENDID = XmlFindChildTextW(fields, "FRIENDID");
                                                 item.FNICKNAME = XmlFindChildTextW(fields, "FNICKNAME");
                                                 item.REQCONTEXT = XmlFindChildTextW(fields, "REQCONTEXT");
                                                 // Node ids are read as numbers, the form in which
                                                 // StartFriendNodeRoute compares them to choose
                                                 // between the own server and a friend's.
                                                 item.MYNODEID = XmlFindChildInt(fields, "MYNODEID");
                                                 item.FRIENDNODEID = XmlFindChildInt(fields, "FRIENDNODEID");
                                                 // Read as narrow text here, while RecvUnicastTextMsg
                                                 // and RecvSystemInfoPlay read an element of the same
                                                 // name as wide text. The record's field type decides
                                                 // which reader fits.
                                                 item.SENDTIME = XmlFindChildText(fields, "SENDTIME");
                                                 item.FRGPTYPE = XmlFindChildInt(fields, "FRGPTYPE");
                                                 return item;
                                             });
}

// Shares its record type with RecvJoinFriendRequest but fills just the sender's id, nickname and
// node. A receiver handling both has to go by the command and must not take the remaining fields
// for something the notice carried.
int RecvM2Fsing(const RoomNotice& notice) {
    return ListNotice<JoinFriendRequestItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvM2Fsing"},
                                             [](const XmlNodeList& fields) {
                                                 JoinFriendRequestItem item;
                                                 item.MYID = XmlFindChildTextW(fields, "MYID");
                                                 item.MYNICKNAME = XmlFindChildTextW(fields, "MYNICKNAME");
                                                 item.MYNODEID = XmlFindChildInt(fields, "MYNODEID");
                                                 return item;
                                             });
}

// An acceptance and a rejection take the same path: ISSUCCESS and REASON are handed on as they
// came, and no branch here depends on them. The receiver has to look at ISSUCCESS itself, because
// a notice that was opened without error says nothing about the friend's decision.
int RecvEchoJoinFriendRequest(const RoomNotice& notice) {
    return ListNotice<EchoJoinFriendRequestItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvEchoJoinFriendRequest"},
                                                 [](const XmlNodeList& fields) {
                                                     EchoJoinFriendRequestItem item;
                                                     item.USERID = XmlFindChildTextW(fields, "USERID");
                                                     item.MYNICKNAME = XmlFindChildTextW(fields, "MYNICKNAME");
                                                     item.FNICKNAME = XmlFindChildTextW(fields, "FNICKNAME");
                                                     item.ISSUCCESS = XmlFindChildInt(fields, "ISSUCCESS");
                                                     item.REASON = XmlFindChildTextW(fields, "REASON");
                                                     return item;
                                                 });
}

// The same record as for the friend answer, with neither nickname read. Code that shows a name for
// this answer has to find it through USERID.
int RecvEchoM2Fsing(const RoomNotice& notice) {
    return ListNotice<EchoJoinFriendRequestItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvEchoM2Fsing"},
                                                 [](const XmlNodeList& fields) {
                                                     EchoJoinFriendRequestItem item;
                                                     item.USERID = XmlFindChildTextW(fields, "USERID");
                                                     item.ISSUCCESS = XmlFindChildInt(fields, "ISSUCCESS");
                                                     item.REASON = XmlFindChildTextW(fields, "REASON");
                                                     return item;
                                                 });
}

// One record for each message, with the sender's names, the font settings and the text side by
// side. Nothing is checked or converted beyond the reading, so the receiver interprets the font
// settings and the time.
int RecvUnicastTextMsg(const RoomNotice& notice) {
    return ListNotice<UnicastTextMsgItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvUnicastTextMsg"},
                                          [](const XmlNodeList& fields) {
                                              UnicastTextMsgItem item;
                                              item.FNICKNAME = XmlFindChildTextW(fields, "FNICKNAME");
                                              item.USERID = XmlFindChildTextW(fields, "USERID");
                                              item.UNICKNAME = XmlFindChildTextW(fields, "UNICKNAME");
                                              item.FONT = XmlFindChildTextW(fields, "FONT");
                                              // The size stays text like the other font settings;
                                              // a receiver that needs a number must parse it.
                                              item.FONTSIZE = XmlFindChildTextW(fields, "FONTSIZE");
                                              item.FONTCOLOR = XmlFindChildTextW(fields, "FONTCOLOR");
                                              item.FONTSTYLE = XmlFindChildTextW(fields, "FONTSTYLE");
                                              item.TEXT = XmlFindChildTextW(fields, "TEXT");
                                              item.SENDTIME = XmlFindChildTextW(fields, "SENDTIME");
                                              return item;
                                          });
}

int RecvUpdateHeadImgNotify(const RoomNotice& notice) {
    return ListNotice<UpdateHeadImgItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvUpdateHeadImgNotify"},
                                         [](const XmlNodeList& fields) {
                                             // The values are matched to the members by position,
                                             // not by name. FUID and USERID are both wide text, so
                                             // swapping them would still compile and would
                                             // silently exchange the two ids.
                                             return UpdateHeadImgItem{XmlFindChildTextW(fields, "FUID"),
                                                                      XmlFindChildTextW(fields, "USERID"),
                                                                      XmlFindChildInt(fields, "TYPE"),
                                                                      XmlFindChildTextW(fields, "VALUES")};
                                         });
}

// Hands over a whole friend entry, so the receiver can show the new friend from this record
// without asking for the details named here.
int RecvAddFNotify(const RoomNotice& notice) {
    return ListNotice<AddFNotifyItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvAddFNotify"},
                                      [](const XmlNodeList& fields) {
                                          AddFNotifyItem item;
                                          item.USERID = XmlFindChildTextW(fields, "USERID");
                                          item.NICKNAME = XmlFindChildTextW(fields, "NICKNAME");
                                          item.SEX = XmlFindChildTextW(fields, "SEX");
                                          item.PROVINCE = XmlFindChildTextW(fields, "PROVINCE");
                                          // TYPEID and STATETYPE are kept as text although
                                          // LOGINNODE below is read as a number. Compare them as
                                          // strings, where "1" and "01" differ.
                                          item.TYPEID = XmlFindChildTextW(fields, "TYPEID");
                                          item.STATETYPE = XmlFindChildTextW(fields, "STATETYPE");
                                          item.LOGINNODE = XmlFindChildInt(fields, "LOGINNODE");
                                          item.FUNOTENAME = XmlFindChildTextW(fields, "FUNOTENAME");
                                          item.HEADIMG = XmlFindChildTextW(fields, "HEADIMG");
                                          return item;
                                      });
}

// A body without ITEM is handled by the Empty rule here, unlike in the friend notices above, which
// name no rule and so take the one NoticeSpec has by default.
int RecvJoinBlackNotify(const RoomNotice& notice) {
    return ListNotice<JoinBlackItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvJoinBlackNotify", NoItem::Empty},
                                     [](const XmlNodeList& fields) {
                                         // Both members take narrow text, unlike the wide user ids
                                         // of the neighbouring notices. The session id must stay
                                         // first, as the compiler would accept the reverse order.
                                         return JoinBlackItem{XmlFindChildText(fields, "SESSIONID"),
                                                              XmlFindChildText(fields, "BLACKUSERID")};
                                     });
}

int RecvUserStateNotify(const RoomNotice& notice) {
    return ListNotice<StateInfoNotifyItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvUserStateNotify"},
                                           [](const XmlNodeList& fields) {
                                               // The notice carries no value for the middle member,
                                               // so it is set to 0. It cannot be dropped: STATE
                                               // would then move up into its place and the last
                                               // member would be left without it.
                                               return StateInfoNotifyItem{XmlFindChildTextW(fields, "USERID"), 0,
                                                                          XmlFindChildInt(fields, "STATE")};
                                           });
}

// TwoWStringRecord has no field names that tell its content. Here the first string is the text and
// the second the sending time; RecvSuccessDeleteFee fills the same type with a user id and a
// notice code, so the command decides how it is read.
int RecvSystemInfoPlay(const RoomNotice& notice) {
    return ListNotice<TwoWStringRecord>(notice, NoticeSpec{"RecvRoomNetWork::RecvSystemInfoPlay"},
                                        [](const XmlNodeList& fields) {
                                            return TwoWStringRecord{XmlFindChildTextW(fields, "TEXT"),
                                                                    XmlFindChildTextW(fields, "SENDTIME")};
                                        });
}

// Differs from the other notices in changing the client: the user id is stored first and reported
// afterwards. That is why it goes through OpenNotice itself instead of using ListNotice or
// LastValueNotice.
int RecvLoginAgainNotify(const RoomNotice& notice) {
    // Without ITEM the user id stays and is reported all the same.
    NoticeSpec spec{"RecvRoomNetWork::RecvLoginAgainNotify", NoItem::Empty};
    spec.codeLogPrefix = "RecvLoginAgainNotify,";
    spec.gzipLogPrefix = "RecvLoginAgainNotify,";
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    // Stored once per row, so with several rows the last one stays. With none the loop does not
    // run and the stored id is untouched.
    for (const XmlNodeList& fields : items->Rows()) notice.client.SetUserId(ReadUserId(fields));
    NetLog().Write(4, "RecvLoginAgainNotify,CMD = %d, ERRCODE = %d", notice.command, 0);
    // Read back from the client rather than from a row, which gives both cases one source: the id
    // just stored, or the earlier one when no row came. The local variable supplies the address
    // for the report.
    std::wstring userId = notice.client.UserId();
    notice.Report(&userId, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

// Passes on one side's connection details for the friend named in the row. Nothing is resolved or
// connected here; the addresses go to the receiver in the form the server sent.
int RecvTcpInfoTransit(const RoomNotice& notice) {
    return ListNotice<TcpInfoTransitItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvTcpInfoTransit", NoItem::Empty},
                                          [](const XmlNodeList& fields) {
                                              TcpInfoTransitItem item;
                                              item.FRIENDID = XmlFindChildTextW(fields, "FRIENDID");
                                              item.USERID = XmlFindChildTextW(fields, "USERID");
                                              item.DATATYPE = XmlFindChildInt(fields, "DATATYPE");
                                              item.WANIP = XmlFindChildTextW(fields, "WANIP");
                                              // Both ports stay text, so the receiver converts
                                              // them before building a socket address, where a
                                              // port is a 16-bit number in network byte order.
                                              item.WANPORT = XmlFindChildTextW(fields, "WANPORT");
                                              item.LANIP = XmlFindChildTextW(fields, "LANIP");
                                              item.LANPORT = XmlFindChildTextW(fields, "LANPORT");
                                              return item;
                                          });
}

// The receiver gets a single wide string, not a list, so its cast differs from that of the
// ListNotice handlers. The rule for a missing ITEM is Null, and OpenNotice applies it before any
// value exists.
int RecvOpenKtvInfoNotify(const RoomNotice& notice) {
    return LastValueNotice<std::wstring>(notice, NoticeSpec{"RecvRoomNetWork::RecvOpenKtvInfoNotify", NoItem::Null},
                                         ReadUserId);
}

// Identical in payload to RecvOpenKtvInfoNotify. The command passed to the report is all that
// tells a receiver which of the two happened; the spec's name only serves to label this handler.
int RecvSingleFeeNotify(const RoomNotice& notice) {
    return LastValueNotice<std::wstring>(notice, NoticeSpec{"RecvRoomNetWork::RecvSingleFeeNotify", NoItem::Null},
                                         ReadUserId);
}

// Reports one record and not a list, although RecvSystemInfoPlay uses the same type with
// ListNotice. With several rows just the last pair survives, so an earlier user id is never
// combined with a later code.
int RecvSuccessDeleteFee(const RoomNotice& notice) {
    return LastValueNotice<TwoWStringRecord>(notice, NoticeSpec{"RecvRoomNetWork::RecvSuccessDeleteFee", NoItem::Null},
                                             [](const XmlNodeList& fields) {
                                                 // The user id goes first and the notice code second.
                                                 // Both are wide text, so only this order tells them
                                                 // apart.
                                                 return TwoWStringRecord{XmlFindChildTextW(fields, "USERID"),
                                                                         XmlFindChildTextW(fields, "NOTICECODE")};
                                             });
}

// The one notice here with the NoFriend rule for a body without ITEM; a change to that rule
// touches no other handler in this group.
int RecvMessagePause(const RoomNotice& notice) {
    return ListNotice<PauseMsgInfo>(notice, NoticeSpec{"RecvRoomNetWork::RecvMessagePause", NoItem::NoFriend},
                                    [](const XmlNodeList& fields) {
                                        // Five wide strings matched by position: start, end,
                                        // publishing time, title, content. A swapped pair would
                                        // compile and merely show up in the wrong place. The times
                                        // are not parsed, so no check is made that the start comes
                                        // before the end.
                                        return PauseMsgInfo{XmlFindChildTextW(fields, "STARTTIME"),
                                                            XmlFindChildTextW(fields, "ENDTIME"),
                                                            XmlFindChildTextW(fields, "PUBLISHTIME"),
                                                            XmlFindChildTextW(fields, "TITLE"),
                                                            XmlFindChildTextW(fields, "CONTENT")};
                                    });
}

}  // namespace RecvRoomNetWork
