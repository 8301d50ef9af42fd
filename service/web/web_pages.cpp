// What the web port answers: the updater's version list (empty: nothing to update),
// the account page of the player's own sign-in, the member pages the programs open (the
// web addresses of the lobby's list), album pages and the recordings themselves.
#include "web/web_pages.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/local_file.h"
#include "core/service_log.h"
#include "handlers/charges.h"
#include "handlers/member_lookup.h"

namespace karvo::service {
namespace {

// The account page of the player's sign-in.
constexpr const char* kAccountPage = "/KarvoBar1.5/Default.aspx";
// Both prefixes end with a slash, so cutting one off a matching path leaves just what follows it:
// "/recordings/a.wmv" gives "a.wmv". AlbumList and AlbumPage also build their links from these
// constants, so links and routes change together.
constexpr const char* kAlbumPages = "/blog/music/musicdetail/";
constexpr const char* kRecordings = "/recordings/";

// The web addresses' pages and what they say; the same paths as the lobby's list.
struct PageText {
    const char* path;
    const char* title;
    // Plain text, not markup: MemberPage escapes it, so a tag written here would show up
    // literally.
    const char* text;
};
// Route compares these paths whole, so "/blog/" does not catch the longer album addresses below
// it. MemberPage compares against the literal "/blog/" to add the album list; a change to that
// entry has to be made there too.
constexpr PageText kPages[] = {
    {"/index.shtml", "Karvo", "本机的演示服务：登录、点歌、演唱、录音和专辑都在这台电脑上。"},
    {"/channel/member/register.shtml", "注册", "新会员由服务的管理员添加：karvo-local-service --add-member 名字"},
    {"/channel/member/findpassword.shtml", "找回密码", "密码只以加盐散列保存，无法找回；请管理员重新添加会员。"},
    {"/channel/recharge/recharge.shtml", "充值", "这是演示余额，每首歌扣 0.1，每个录音扣 1，本服务不能充值。"},
    {"/channel/recharge/opensuiteme.shtml", "开通套餐", "本机服务没有套餐。"},
    {"/vip/exp.shtml", "会员体验", "每位会员都可以点歌、录音和上传。"},
    {"/vip/memberhelp.shtml", "会员帮助", "每位会员都可以点歌、录音和上传。"},
    {"/channel/member/activity.shtml", "活动", "本机服务没有活动。"},
    {"/channel/mall/index.shtml", "商城", "本机服务没有商城。"},
    {"/forum/forums/list.page", "论坛", "本机服务没有论坛。"},
    {"/blog/", "个人空间", "你的专辑和演唱成绩。"},
    {"/channel/tone/index.shtml", "音色", "音色测试的结果保存在本机服务里。"},
    {"/forum/posts/list/24.page", "公告", "没有新公告。"},
};

// The title is escaped here, in both places it appears, but content goes in as finished HTML.
// Callers must therefore escape any names or other stored text before passing it.
std::string Page(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title><style>"
           "body{margin:0;background:linear-gradient(#1B2029,#0C0F14);color:#DDE3EA;min-height:100vh;"
           "font-family:'Noto Sans CJK SC','WenQuanYi Micro Hei',sans-serif;border-top:3px solid #2EC4D6}"
           "main{max-width:720px;margin:48px auto;padding:0 24px}h1{color:#2EC4D6;font-weight:normal}"
           "a{color:#2EC4D6}table{border-collapse:collapse;width:100%}td,th{padding:6px 8px;"
           "border-bottom:1px solid #343C4A;text-align:left}"
           "</style></head><body><main><h1>" +
           HtmlEscape(title) + "</h1>" + content + "</main></body></html>\n";
}

class WebPages {
public:
    // Keeps only a reference, so the context must outlive this object and every router made from
    // it.
    explicit WebPages(ServiceContext& context) : m_context(context) {}

    // Tries the fixed addresses first, then the two prefixes, then the table of member pages;
    // whatever matches none of them is a 404. The path arrives already decoded and without its
    // query, so the comparisons need no further unescaping.
    HttpResponse Route(const HttpRequest& request) {
        const std::string& path = request.path;
        if (path == "/version.asp") return VersionList();
        if (path == "/getfile.asp") return HttpResponse::NotFound();
        if (path == kAccountPage) return AccountPage(request);
        // rfind with position 0 can match only at the very start, which makes it a "starts with"
        // test that does not search the rest of the path.
        if (path.rfind(kRecordings, 0) == 0) return Recording(path.substr(std::char_traits<char>::length(kRecordings)));
        if (path.rfind(kAlbumPages, 0) == 0) return AlbumPage(path.substr(std::char_traits<char>::length(kAlbumPages)));
        for (const PageText& page : kPages) {
            if (path == page.path) return MemberPage(page, request);
        }
        return HttpResponse::NotFound();
    }

private:
    // One byte giving the number of digits, then the digits of the list's length: "0".
    HttpResponse VersionList() {
        HttpResponse response;
        response.contentType = "application/octet-stream";
        // The two parts stay separate because a hex escape takes in every hex digit after it:
        // "\x010" would be the single byte 0x10. The body is two bytes, 0x01 and then the
        // character '0'.
        response.body = std::string("\x01", 1) + "0";
        return response;
    }

    // A missing parameter and one given with an empty value both come back as an empty string, so
    // callers cannot tell them apart.
    std::string Query(const HttpRequest& request, const char* name) {
        auto found = request.query.find(name);
        return found == request.query.end() ? std::string() : found->second;
    }

    // Method 0 signs in (a ticket, or -1), 4 checks a ticket, 5 confirms the first use,
    // 9 says whether the member can still pay ("1,n" or "0,0").
    HttpResponse AccountPage(const HttpRequest& request) {
        const std::string method = Query(request, "method");
        const std::string uid = Query(request, "uid");
        if (method == "0") {
            // A failed authentication leaves member empty, which skips StartSession. Wrong
            // credentials and a session that could not be started thus end in the same "-1".
            std::optional<int64_t> member = m_context.accounts.Authenticate(uid, Query(request, "password"));
            std::optional<Accounts::NewSession> session =
                member ? m_context.accounts.StartSession(*member, 0) : std::nullopt;
            if (!session) {
                // The line leaves out the uid and the password, in keeping with the rule that
                // queries are never logged.
                Log().Info("an account page sign-in was refused");
                return HttpResponse::Text("-1");
            }
            return HttpResponse::Text(session->token);
        }
        // An unknown uid is not rejected here. It leaves member empty, and each method below turns
        // that into its own negative answer: "0" for 4 and "0,0" for 9.
        std::optional<int64_t> member = m_context.accounts.MemberId(uid);
        if (method == "4") {
            std::optional<int64_t> holder = m_context.accounts.SessionMember(Query(request, "ticket"));
            // A live ticket is not enough: it must belong to the member named by uid, so another
            // member's ticket gives "0".
            return HttpResponse::Text(member && holder && *member == *holder ? "1" : "0");
        }
        if (method == "5") return HttpResponse::Text("0");
        if (method == "9") {
            std::optional<MemberRecord> record = member ? m_context.accounts.Member(*member) : std::nullopt;
            // Either one free song or a balance covering one song charge is enough. The number
            // sent is the count of free songs alone, so a member with none left but enough balance
            // gets "1,0", which still means they can pay.
            const bool canPay = record && (record->freeSongs > 0 || record->balanceCents >= kSongChargeCents);
            return HttpResponse::Text(canPay ? "1," + std::to_string(record->freeSongs) : "0,0");
        }
        // A missing or unknown method gets the same text as a refused sign-in.
        return HttpResponse::Text("-1");
    }

    // The member whose page key the address carries; none without a valid one.
    std::optional<int64_t> KeyHolder(const std::string& key) {
        // Without a key there is nothing to match, so ordinary visits to the member pages skip the
        // session query.
        if (key.empty()) return std::nullopt;
        std::vector<std::pair<int64_t, int64_t>> sessions;
        m_context.database.Read([&](Connection& db) {
            // Only sessions that have not ended and were seen within the idle limit count, so a
            // page key stops working along with its session.
            Statement query = db.Prepare("SELECT id, member_id FROM sessions WHERE ended_at IS NULL AND last_seen >= ?");
            query.Bind(1, NowSeconds() - kSessionIdleSeconds);
            while (query.Step()) sessions.emplace_back(query.Int(0), query.Int(1));
        });
        for (const auto& [session, member] : sessions) {
            // The key is not looked up in the database: it is worked out again for each live
            // session and compared, so the cost grows with the number of live sessions.
            const std::string expected = m_context.SecretKey(member, session);
            // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes
            // from both sides. Its running time does not depend on where the bytes differ, so it
            // should not be replaced by ==.
            if (expected.size() == key.size() && CRYPTO_memcmp(expected.data(), key.data(), key.size()) == 0)
                return member;
        }
        return std::nullopt;
    }

    // A missing or stale key is not an error: the page is still served with its fixed text, just
    // without the member's balance and albums.
    HttpResponse MemberPage(const PageText& page, const HttpRequest& request) {
        std::string content = "<p>" + HtmlEscape(page.text) + "</p>";
        std::optional<int64_t> member = KeyHolder(Query(request, "secretkey"));
        std::optional<MemberRecord> record = member ? m_context.accounts.Member(*member) : std::nullopt;
        if (record) {
            content += "<p>会员 " + HtmlEscape(record->name) + "：余额 " + BalanceText(record->balanceCents) +
                       "，免费歌曲 " + std::to_string(record->freeSongs) + "，免费录音 " +
                       std::to_string(record->freeRecordings) + "</p>";
            // The std::string is needed to compare characters; == between a const char* and a
            // literal would compare addresses.
            if (std::string(page.path) == "/blog/") content += AlbumList(*record);
        }
        HttpResponse response;
        response.body = Page(page.title, content);
        return response;
    }

    std::string AlbumList(const MemberRecord& member) {
        std::string rows;
        m_context.database.Read([&](Connection& db) {
            // The left join keeps albums that have no rank entry; their total is null and shows as
            // "-". Only the newest 100 albums are listed.
            Statement query = db.Prepare(
                "SELECT a.id, a.song_name, a.album_time, r.total, r.rank FROM albums a LEFT JOIN song_ranks r ON "
                "r.album_id = a.id WHERE a.member_id = ? ORDER BY a.created_at DESC LIMIT 100");
            query.Bind(1, member.id);
            while (query.Step()) {
                // Builds the form AlbumPage takes apart, for example
                // "/blog/music/musicdetail/7/42.shtml" for member 7 and album 42.
                const std::string address = std::string(kAlbumPages) + std::to_string(member.id) + "/" +
                                            std::to_string(query.Int(0)) + ".shtml";
                rows += "<tr><td><a href=\"" + HtmlEscape(address) + "\">" + HtmlEscape(query.Text(1)) + "</a></td><td>" +
                        HtmlEscape(query.Text(2)) + "</td><td>" +
                        (query.IsNull(3) ? std::string("-") : std::to_string(query.Int(3)) + " (第 " +
                                                                  std::to_string(query.Int(4)) + " 名)") +
                        "</td></tr>";
            }
        });
        if (rows.empty()) return "<p>还没有专辑。</p>";
        return "<table><tr><th>歌曲</th><th>录制时间</th><th>成绩</th></tr>" + rows + "</table>";
    }

    // "MEMBER/ALBUM.shtml"
    HttpResponse AlbumPage(const std::string& rest) {
        // For "7/42.shtml" slash is 1 and dot is 4; 4 + 6 equals the size of 10, so the suffix
        // ends the name. The album number is then the 2 characters from position 2, "42".
        const size_t slash = rest.find('/');
        const size_t dot = rest.rfind(".shtml");
        if (slash == std::string::npos || dot == std::string::npos || dot + 6 != rest.size() || dot < slash)
            return HttpResponse::NotFound();
        std::optional<int64_t> album = ParseDecimal(rest.substr(slash + 1, dot - slash - 1));
        if (!album) return HttpResponse::NotFound();
        std::string content;
        m_context.database.Read([&](Connection& db) {
            // The member and the recording are inner joins, so an album lacking either yields no
            // row and ends as a 404. The rank is a left join, so an unranked album still has its
            // page.
            Statement query = db.Prepare(
                "SELECT a.song_name, a.album_time, m.nickname, c.file_name, s.total, s.rank FROM albums a JOIN "
                "members m ON m.id = a.member_id JOIN recordings c ON c.id = a.recording_id LEFT JOIN song_ranks s ON "
                "s.album_id = a.id WHERE a.id = ?");
            query.Bind(1, *album);
            // This leaves only the lambda. A found row always writes a paragraph, so content that
            // is still empty afterwards means there was no such album.
            if (!query.Step()) return;
            content = "<p>" + HtmlEscape(query.Text(2)) + " 演唱《" + HtmlEscape(query.Text(0)) + "》，" +
                      HtmlEscape(query.Text(1)) + "</p>";
            if (!query.IsNull(4))
                content += "<p>成绩 " + std::to_string(query.Int(4)) + "，本曲第 " + std::to_string(query.Int(5)) + " 名</p>";
            content += "<p><a href=\"" + HtmlEscape(std::string(kRecordings) + query.Text(3)) + "\">下载录音</a></p>";
        });
        if (content.empty()) return HttpResponse::NotFound();
        HttpResponse response;
        response.body = Page("专辑", content);
        return response;
    }

    // Only a file the database lists as a recording: the name is looked up, never used
    // as a path before that.
    HttpResponse Recording(const std::string& name) {
        bool listed = false;
        m_context.database.Read([&](Connection& db) {
            Statement query = db.Prepare("SELECT 1 FROM recordings WHERE file_name = ?");
            listed = query.Bind(1, name).Step();
        });
        // Being listed is not sufficient: the name must also be a plain file name before it is
        // turned into a path. Both failures give the same 404.
        if (!listed || !IsPlainFileName(std::string_view(name))) return HttpResponse::NotFound();
        HttpResponse response;
        // The suffix test is case-sensitive and wants at least one character before it, so "a.WMV"
        // and a bare ".wmv" are both sent as application/octet-stream.
        response.contentType = name.size() > 4 && name.substr(name.size() - 4) == ".wmv" ? "video/x-ms-wmv"
                                                                                          : "application/octet-stream";
        response.file = m_context.uploads.RecordingFile(name).string();
        return response;
    }

    ServiceContext& m_context;
};

}  // namespace

HttpRouter MakeWebRouter(ServiceContext& context) {
    // std::function needs a callable it can copy, and the shared pointer lets all copies of the
    // router use one WebPages, which lives as long as the last of them.
    auto pages = std::make_shared<WebPages>(context);
    return [pages](const HttpRequest& request) { return pages->Route(request); };
}

}  // namespace karvo::service
