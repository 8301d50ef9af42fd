// Head pictures: an upload is kept under a name the service makes, becomes the member's
// picture when the member confirms that name, and is handed to whoever asks for the
// member's picture. Only pictures (PNG, JPEG, GIF, BMP) are taken.
#include "handlers/handlers.h"

#include <filesystem>

#include "core/local_file.h"
#include "core/packet.h"
#include "core/reply_packets.h"
#include "core/service_log.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"
#include "store/credentials.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdUploadHeadImg = 2530;
constexpr uint16_t kCmdGetHeadImg = 2531;
constexpr uint16_t kCmdChangeHeadImg = 2532;

// 4 MiB, used both in the body limit of an upload and as the limit when a stored picture is read
// back.
constexpr uint32_t kHeadImageCap = 4 * 1024 * 1024;
constexpr size_t kSessionCap = 256;
// Session length, session, two 16-bit codes, image length: then the image.
constexpr size_t kUploadPrefixMin = 4 + 2 + 2 + 4;

// The picture's kind by its first bytes; none for anything else.
const char* PictureExtension(std::string_view image) {
    // substr stops at the end of a short image, so an image of one byte simply fails to match and
    // nothing is read past it.
    auto starts = [&](std::string_view magic) { return image.substr(0, magic.size()) == magic; };
    if (starts("\x89PNG\r\n\x1a\n")) return "png";
    if (starts("\xFF\xD8\xFF")) return "jpg";
    if (starts("GIF87a") || starts("GIF89a")) return "gif";
    if (starts("BM")) return "bmp";
    return nullptr;
}

// The prefix every name the service makes for a member's pictures starts with.
std::string PictureNamePrefix(int64_t member) { return "member-" + std::to_string(member) + "-"; }

// Takes a binary body instead of request fields. It only stores the file and answers its name; the
// member's row changes when ChangeHeadImage gets that name back.
Reply UploadHeadImage(ServiceContext& context, const Request& request) {
    const std::string& body = request.body;
    // At least 12 bytes must be there before the first length is read and before 12 is subtracted
    // from the size below.
    if (body.size() < kUploadPrefixMin) return Reply::Malformed();
    const size_t sessionLength = ReadLittleU32(body.data());
    // Compared with what is left after the fixed 12 bytes: a body of 100 allows a session of at
    // most 88.
    if (sessionLength > kSessionCap || sessionLength > body.size() - kUploadPrefixMin) return Reply::Malformed();
    const std::string session = body.substr(4, sessionLength);
    // With a session of 32 bytes the image starts at 4 + 32 + 8 = 44 and its length is read from
    // 40. The two codes in between are passed over unread.
    const size_t imageAt = 4 + sessionLength + 2 + 2 + 4;
    const size_t imageLength = ReadLittleU32(body.data() + imageAt - 4);
    // The length must match exactly, so both a cut-off image and extra bytes behind it are
    // refused.
    if (imageLength != body.size() - imageAt) return Reply::Malformed();
    std::optional<int64_t> member = context.accounts.SessionMember(session);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    // A view into the request's body, not a copy; it is valid only as long as the request is.
    const std::string_view image(body.data() + imageAt, imageLength);
    const char* extension = PictureExtension(image);
    if (!extension) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // The extension comes from the image's bytes and the rest from the service, so nothing the
    // client names reaches the path. Member 7 gets "member-7-", 16 hex digits and, for a PNG,
    // ".png".
    const std::string name = PictureNamePrefix(*member) + RandomHex(8) + "." + extension;
    if (!WriteWholeFile((context.folder.HeadImages() / name).string(), image))
        return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    return Reply::Packet(RawPacket(request.command, Compress(name)));
}

// The member confirms a name the upload answered; the picture it replaces goes.
Reply ChangeHeadImage(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    const std::string name = fields->Text("HEADIMGURL");
    std::error_code error;
    // The plain-name test comes first, so no path is built from a name with folders in it. The
    // prefix must stand at position 0, and its closing dash keeps member 7 from claiming a picture
    // of member 71.
    if (!IsPlainFileName(std::string_view(name)) || name.rfind(PictureNamePrefix(*member), 0) != 0 ||
        !std::filesystem::is_regular_file(context.folder.HeadImages() / name, error))
        return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // Read before the update, which overwrites the old picture's name.
    std::optional<MemberRecord> record = context.accounts.Member(*member);
    const bool stored = context.database.Write([&](Connection& db) {
        return db.Prepare("UPDATE members SET head_image = ? WHERE id = ?").Bind(1, name).Bind(2, *member).Run();
    });
    if (!stored) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    // The old file goes only after the new name is stored, so a failed write leaves the member's
    // picture in place. Confirming the current name again must not delete it, and an empty name
    // would point at the folder itself.
    if (record && !record->headImage.empty() && record->headImage != name)
        std::filesystem::remove(context.folder.HeadImages() / record->headImage, error);
    return Reply::Packet(ResultPacket(request.command, kResultOk));
}

// The session only shows that the asker is signed in; USERID names the member whose picture is
// wanted.
Reply GetHeadImage(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    if (!SessionMember(context, *fields)) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::optional<int64_t> owner = ParseDecimal(fields->Text("USERID"));
    std::optional<MemberRecord> record = owner ? context.accounts.Member(*owner) : std::nullopt;
    if (!record) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // A member without a picture and a file that cannot be read both end in kResultNothingStored.
    std::optional<std::string> image =
        record->headImage.empty()
            ? std::nullopt
            : ReadWholeFile((context.folder.HeadImages() / record->headImage).string(), kHeadImageCap);
    if (!image) return Reply::Packet(ResultPacket(request.command, kResultNothingStored));
    // Name length, name, image length, image: a name of 29 bytes and an image of 1000 make 4 + 29
    // + 4 + 1000 = 1037.
    std::string body;
    AppendU32(body, static_cast<uint32_t>(record->headImage.size()));
    body += record->headImage;
    AppendU32(body, static_cast<uint32_t>(image->size()));
    body += *image;
    return Reply::Packet(RawPacket(request.command, body));
}

}  // namespace

void AddHeadImageHandlers(CommandTable& table, ServiceContext& context) {
    // The body limit has to cover image, session and the 12 bytes of lengths and codes, for which
    // 64 is ample.
    table.Add(kCmdUploadHeadImg, [&context](const Request& r) { return UploadHeadImage(context, r); },
              kHeadImageCap + 64 + kSessionCap);
    table.Add(kCmdChangeHeadImg, [&context](const Request& r) { return ChangeHeadImage(context, r); });
    table.Add(kCmdGetHeadImg, [&context](const Request& r) { return GetHeadImage(context, r); });
}

}  // namespace karvo::service
