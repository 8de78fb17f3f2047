/*
 * Reads the three help manuals from the data folder, falling back to the copies built into the
 * program's Qt resources. When a manual is absent, the shipped copy is written there and returned.
 * When it is present, it is read with a size limit. If its SHA-256 digest matches a text that some
 * build shipped but differs from the present shipped text, it is taken to be an untouched older
 * copy and replaced by the shipped one. A manual the user changed keeps its text. Failures come
 * back as a shell::Result carrying a message for a box.
 */
#include "services/help/help_documents.h"

#include "platform/file_read.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace services {
namespace {

// Each kind's caption and file name; the name is used both in the data folder and under the
// resource prefix ":/help/".
constexpr std::array<HelpDocumentFile, 3> documents = {{
    {DocKind::topics, "Help Topics", "helptopics.txt"},
    {DocKind::reference, "BASIC Compiler Reference Manual", "basiccompilerreferencemanual.txt"},
    {DocKind::modules, "External Modules Manual", "externalmodulesmanual.txt"},
}};

// One shipped text of one manual. The same digest may appear under several kinds, since a match
// needs the kind as well.
struct ShippedDigest {
    DocKind kind;
    std::string_view sha256;   // lower-case hex
};

// Every text of each manual that a build of the program has shipped, the present one
// included, so that an untouched copy in the data folder is known when the text changes.
// A change to a manual adds the digest of its new text here.
constexpr ShippedDigest shipped_digests[] = {
    // "<topic>Placeholder", the first text of all three
    {DocKind::topics, "161fdfce38a6b3d9ede5306cfca2026bb12ee4b56fa20df817453cc8e5a3b6e6"},
    {DocKind::topics, "29d99cff539dda5c51ca062450f49300ddc98c3b36cdbe7b08f54ee1b5270a71"},
    {DocKind::reference, "29d99cff539dda5c51ca062450f49300ddc98c3b36cdbe7b08f54ee1b5270a71"},
    {DocKind::modules, "29d99cff539dda5c51ca062450f49300ddc98c3b36cdbe7b08f54ee1b5270a71"},
    {DocKind::topics, "033ebf5816acb333d8bb72b40f431b0cff02213def92a717aba1992c14ce3a46"},
    {DocKind::topics, "04743ccf30170bfbc0801d85c4100c4e2c3234b9797e92bb3a6ed8c6def35f0a"},
    {DocKind::topics, "099616858245b58a65a53e5012fcdb74f09864b0c625a8828142c4ee4d50973f"},
    {DocKind::topics, "0edc9105ccabcea29a65895270b14db30020cb26625428c19857eb0dd913d221"},
    {DocKind::topics, "12130cce496c4e545e7e861132f52b70164f56d926cb504c69ab60b9fe450b74"},
    {DocKind::topics, "12be1d0ffb9aee79179378b7538203bdf33a2b2b42eca3754e363595958fc2a5"},
    {DocKind::topics, "16e79dbdc14c8773946349c1de126a0f7b8fe8261d1b866289919051f75f25e8"},
    {DocKind::topics, "1fb400435ff262b797093e56c67afbf17b6f2c4d7a67b954ddbcd7c846eb70a4"},
    {DocKind::topics, "21452c583d0214c6fe03b33b279b68f8027c9c66dede65290549eed20df8fc37"},
    {DocKind::topics, "2859f1987cdbb89254a689dfe97d69021070ef65298445b97ede893fb10c05d1"},
    {DocKind::topics, "3476d29c0b0380e79412f778e6f8024607694e5cfab0606336f21456272e3627"},
    {DocKind::topics, "34edb76615d91f71e1fc63ca8dfdc3f31f3e0594e1878a06eab4598cb02d6cb3"},
    {DocKind::topics, "3af9156c1b740adc77ad648796b8098c5774b9686c7fb38adc32a524a9426aeb"},
    {DocKind::topics, "3fbd1fb4767f1a9b84d1794a652745692eac5d3dc379edb7adf2b28543826509"},
    {DocKind::topics, "3fbea8a8dadf0430475e12663303aee8225e76e0482ca450fa140de33c835718"},
    {DocKind::topics, "40ee23c313ea7c8ab71b2d65c501c670e09544b146e883c6ff449385150998bf"},
    {DocKind::topics, "41c3245f88bf02f903aae86524fb5f5f645dec4421f4029c8ae834b5effa364a"},
    {DocKind::topics, "467f6adc9a9984390ea639a560cf6091f2253df37ed10dc9eb16875b3d3a4740"},
    {DocKind::topics, "48255160aeb6383736fa31e629fd762080ab4b4f47f10f3d6c7d233a47c9a92b"},
    {DocKind::topics, "4914e6196e90a861344d144c47c77fd5ad5e648e07e87bb2a724298f0a6c3136"},
    {DocKind::topics, "60bfb686b693315ec20d4094c81bc12b63199d20163e88b0cd4a6b20c2f7c931"},
    {DocKind::topics, "68beef47e662470158304618711ca49b475b9d1a847b1d16db24d507edaa67bb"},
    {DocKind::topics, "69aadca4dce7537688043f1ec7cb95d10d9401f6a63802774942f61a0ac9a38b"},
    {DocKind::topics, "7d8516ad8b723e932948e78448a4092267a0d44022428f74c9886148b2d7ab93"},
    {DocKind::topics, "80f27c0662fcf000796e459d27d3271caa63fa0827d847288a7eb66d8e8e4b48"},
    {DocKind::topics, "8513b4845733c6c662949e9fc0f8682aa84d36d5a1c3beb355bdc4b470dc2504"},
    {DocKind::topics, "87d32ebe6b908f4a095014585254369911160b5a24ae40086df6c8f2ef1dd2cd"},
    {DocKind::topics, "88383a53aee62d6e3c024994960088c3ebb33cd7f7169704027261b1aea7d4df"},
    {DocKind::topics, "8a982f20554d04738bf7045f3e844b3b328bea566a77ae2aae9e0b14c489235e"},
    {DocKind::topics, "8b2cd60f90927d64c6d6295803ec89ca7413d05e3198cefb7cfef72e585c2da6"},
    {DocKind::topics, "918d63358d806c7d7cc13b4b0f7aefa845bf1d1671aaf52b60c26d4167c2cbb3"},
    {DocKind::topics, "936d95938fa5026bb05d468f3be31b51442116d6b541b59a738eeac320a907ac"},
    {DocKind::topics, "94c2b78d8b492cc0fad11065a1048d99662459b2599aa7d2ab68ca54b1d4c8e4"},
    {DocKind::topics, "99d831dc52982afe903c80e35c419f26d690b8f5cb1976b4e3ce3284a3ec8245"},
    {DocKind::topics, "a5af19be3a6f5b21ffcaa1b96d6c4f75963d1e65fda194a05bafa2fe9ad278e8"},
    {DocKind::topics, "aae75cc7df45c47117549c7267790b45a99b849caeb1852e0c52c899a38c9f6f"},
    {DocKind::topics, "b1b42a54e657625e4200a1163963efc9a6fe1aeea21c7228dce645ea0d591891"},
    {DocKind::topics, "b76883897e730a962dea687cbfb885c7d8704e47dfb09f1b22d61e14cb3f421e"},
    {DocKind::topics, "bc62c483b9e2573e1f9187fdce59b7abd9d4f338085694cfb440edeb599bc127"},
    {DocKind::topics, "be1b21fcd4951d9007daef32629ff177ae93b31628b258c640cc3b7893d33274"},
    {DocKind::topics, "bed5a07473c29a802a0f82978d35e64c763da3e9807c475e28ca559418b9d8b7"},
    {DocKind::topics, "c072676e38ddf9a36be2bfe5eee396daee506475ab04ab03d2d6d9c8991ae96d"},
    {DocKind::topics, "c7af1d1602915d366eba8ad4f03b373e30b3f0a707f465a8bf29ed617d9423d9"},
    {DocKind::topics, "cb88b02511124a8c07b9ced007c6c71268ebe7c90920939af690379420851f30"},
    {DocKind::topics, "d56a4ddcdef900eedb26adfb5d7dc99c900343ab233d00c9f1ea68d5dd5e8a94"},
    {DocKind::topics, "d6c4b2e29f47814ffd5333c327672716ed8cc3ea9b539092712a9cdae4417191"},
    {DocKind::topics, "e35a3ef55653cda229e6ee3b917f9d20dfb4916cb0c5fc07982611c15aa89873"},
    {DocKind::topics, "e774ef070cb0b13f2f2cfcde0a637f4206715d6b187ed29854de4dfdeb247623"},
    {DocKind::topics, "e7b60cd8794712eb6619fa75717e8d5fdd22c66e3bf6f20bb1cf4b6ff9707c51"},
    {DocKind::topics, "eea71b5149103af3f02e18624dd5917d6948d78e24d20fa1b2e1b1da6e2e3315"},
    {DocKind::topics, "f02fde84d535badbac1f90e82751fd65ff685b16c658d0968059949052932d46"},
    {DocKind::topics, "78fff3af8ccb3398387c434782c0d87bb502fe5372c4235c6cfb0fa3ec391a91"},
    {DocKind::topics, "9fdb130a85dd574e246cd1f722380c79adfa76e39afee1f29ef5ecf75d219e0c"},
    {DocKind::topics, "948062af0c0d3d44bf4df1955f9049d35e805225b4a87ee39af4b1db71945ec8"},
    {DocKind::topics, "2cdd814026617523c2abdfa14ae6d0b69c0512865fe4477224cb039f44faef95"},
    {DocKind::topics, "8a8eef92012bd725a280200e684a23de6371960fc163984c432f400c8306978e"},
    {DocKind::topics, "f91f31791974f08708dbbdb963d05f4211fb33f13c40b5fbd055a9cde0824370"},
    {DocKind::topics, "fa38efb1c25406e4b7d94b5dca2ef32211f7c7e74852d7ca3fd854ac97088dbd"},
    {DocKind::topics, "1dee7e40664e6c73498d3fd695bbbd14b368afcbe337879bca9420d6448a1e78"},
    {DocKind::topics, "d867864311bcf84003979be64006b2a004fa623ead52cbccd386cce2cc468b65"},
    {DocKind::topics, "e4c5a1a3386dd1cb91f6d0b8969bad877f3180ae0be9eecaaa21b6d2c0186ea4"},
    {DocKind::topics, "556a2c32dcc67ba9cc4a655adcea227e01aaac1aca810f55f5da4337010c3d1b"},
    {DocKind::topics, "efef5a6533a7a5465e4125f1f2e7afb2fd77b03d1feae04bfdf99c44cac6c1f9"},
    {DocKind::topics, "5c9140bed09b95df85b8febee12524d90ff655b9c7b6450b70fd4cb642e68e48"},
    {DocKind::topics, "6f8ae02313c661e84eca3e6e36b8ab4e17ea9c632f6639a2a2f2c955ebad929f"},
    {DocKind::topics, "f3766b624084487b52e695e16077e7dfc85e1f16c2c3624ca9592c294ec7f3d3"},
    {DocKind::topics, "d6ae06ddfbd3663af098b81d38de6880f5b6649e0157b6209d7ed064eaef6af0"},
    {DocKind::topics, "9bc4b44a45812f197dc68fb91154814b5aaae52d1f8bf77e3cdbf82d245c6812"},
    {DocKind::topics, "11d4d9fcf34efe5236e83562395ae6edae4daec40a97a20e2611bae282649c65"},
    {DocKind::topics, "61ba145cd7d496e8e8dacc9c32c7d3d889c4b3850f0edc6cbe82f9462ce13cce"},
    {DocKind::topics, "ac3c3970d880f2b65328557b3fefa84ead19ec8cf912ba1a0ab6aa60305f35ea"},
    {DocKind::topics, "4ab6ad32b1e6b290e3893b3610db3f1a280f3e193255414ba68d674b46c0f0f2"},
    {DocKind::topics, "f6c57e51aee9ca624157a0977591bdef828286adbf40e61ad0a018a1264af826"},
    {DocKind::topics, "92af144b0a8f4c91d4e41d5ed175dde650df5e3d523335efa27260fd5f4cdf17"},
    {DocKind::topics, "34a7881d933dfc39c2cd432415535b40573ca8ca434ad62bed69146a306c8472"},
    {DocKind::reference, "62675f269cd04f7647a6c0c353d2862948d4bab7b68fe67f3a69c23b06a05a63"},
    {DocKind::reference, "d25d3cc694e9aa76552609bdf2b6fc7780a694826b41a59d78c10eede91c34e6"},
    {DocKind::reference, "d31450cf71796edc7c919b9a26dc99422a53d53532d1dbea3c7aa606686ca7f0"},
    {DocKind::reference, "e21f413d5c683e1b9eee0033d40eb66a06fa0af97f4043f48b76be74ae0f7d55"},
    {DocKind::reference, "e333c71cdb30f7614280623abfb23f87e6707cc671227cc5124ee09a765765f0"},
    {DocKind::reference, "f5ce7461f6851e4221d5a8081d2134db2c0a59bcacfdeb4645aa345949a57d4c"},
    {DocKind::reference, "2f753266ff1a146bb9298038cef07e00433b5a53b7dc84068f56292823cc671b"},
    {DocKind::modules, "28f430d9fcb85a4815c78757366d65932b2b22598613259a6c309af465b6e35e"},
    {DocKind::modules, "6c689c00047a51a3503d501064e3659f850f1b014e792ba7f365bacaa3188482"},
    {DocKind::modules, "54ea2b8ac5d2b9cbe2cbe0c447e50108e4f3e3a3e8d40235300f837f60e6a0c3"},
    {DocKind::modules, "ce50888762b5dd0df103ceebb0a1e5beb509ec186121ce60c4ec9b1c0d862d51"},
    {DocKind::modules, "bc2c531052ce4cb49698bc8c33aad41f348b0420c1c0d1a28cd21571a90b49eb"},
    {DocKind::modules, "fc4bd13804823c1774929c2a1f6c05fdac504a7e99f330aaa179e72a72e66d8e"},
};

// Digest of the raw bytes, hex-encoded in lower case by QByteArray::toHex: 64 characters, the form
// the table holds.
std::string sha256_hex(std::string_view text)
{
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The shipped copy, shown when it could not be put in the folder.
shell::Result<std::string> shipped_unwritten(const std::string& data_folder,
                                             const std::string& file_name, std::string shipped)
{
    // This is ok, not fail: the caller still gets the shipped text to show, with the error box
    // beside it.
    return shell::Result<std::string>::ok(std::move(shipped),
                                          "The help file " + file_name
                                              + " could not be written to the folder " + data_folder
                                              + ". The copy built into the program is shown.",
                                          platform::MsgStyle::error, shell::MsgKind::box);
}

}   // namespace

bool was_shipped(DocKind kind, std::string_view text)
{
    // Digests the bytes as read, with no change to line ends, so a copy whose line ends differ
    // from the shipped text does not match.
    return was_shipped_digest(kind, sha256_hex(text));
}

// Takes a digest already computed, so a caller holding one need not hash again.
bool was_shipped_digest(DocKind kind, std::string_view sha256)
{
    // A linear search over the table. Both kind and digest must match, and the compare is exact,
    // so an upper-case digest never matches.
    return std::any_of(
        std::begin(shipped_digests), std::end(shipped_digests),
        [&](const ShippedDigest& d) { return d.kind == kind && d.sha256 == sha256; });
}

const HelpDocumentFile& help_document_file(DocKind kind)
{
    for (const HelpDocumentFile& d : documents)
        if (d.kind == kind) return d;
    // An unknown kind falls back to the first entry, the topics file.
    return documents.front();
}

std::string shipped_help_text(DocKind kind)
{
    // Resource path ":/help/" plus the file name, for example ":/help/helptopics.txt" for topics.
    QFile file(":/help/" + QString::fromLatin1(help_document_file(kind).file_name));
    // A resource that cannot be opened gives an empty text, which read_help_document treats as
    // having no shipped copy.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The whole resource is read as bytes with no size limit, unlike the folder's file.
    return file.readAll().toStdString();
}

namespace {

// Why a manual that is there was not read, for the box's second line.
std::string unread_reason(const platform::FileRead& r, const std::string& path)
{
    using End = platform::FileReadEnd;
    switch (r.end) {
    // A refused read carries its own reason text, which is used as it stands.
    case End::refused: return r.why;
    case End::not_regular: return path + " is not a regular file.";
    // A missing file is reported with the system's text for ENOENT.
    case End::missing: return path + ": " + std::strerror(ENOENT);
    case End::read:
    case End::too_large:
    case End::replaced:
    case End::failed: break;
    }
    // The remaining ends report the saved errno, or EIO when none was recorded. read_help_document
    // handles too_large before calling this, so that case never gets here.
    return path + ": " + std::strerror(r.error != 0 ? r.error : EIO);
}

}   // namespace

// The checks run in order: absence, size, read failure, then the old-copy test.
shell::Result<std::string> read_help_document(const std::string& data_folder, DocKind kind)
{
    // The file name is appended to data_folder with no separator, so data_folder must end in one.
    const std::string file_name(help_document_file(kind).file_name);
    // The shipped text is loaded first, since both the missing-file path and the replacement of an
    // old copy need it.
    std::string shipped = shipped_help_text(kind);
    // The exact name only: a user's "backup-helptopics.txt" is no manual of ours.
    if (!QFileInfo::exists(shell::qt_path(data_folder + file_name))) {
        // With neither a file nor a shipped copy there is nothing to show, so this is the only
        // failure for a missing manual.
        if (shipped.empty()) {
            return shell::Result<std::string>::fail(
                "The help file " + file_name + " is missing from the folder " + data_folder + ".",
                platform::MsgStyle::error, shell::MsgKind::box);
        }
        // The shipped copy is written out so that the next read finds the file in the folder.
        if (!shell::write_file_bytes(data_folder + file_name, shipped))
            return shipped_unwritten(data_folder, file_name, std::move(shipped));
        // The written copy is returned with no message.
        return shell::Result<std::string>::ok(std::move(shipped));
    }
    // Reads only a regular file, stopping at help_file_limit; the result's end tells how the read
    // finished.
    platform::FileRead bytes =
        platform::read_regular_file(data_folder + file_name, help_file_limit);
    // Too large is told apart from other failures so that the box can give the size in bytes.
    if (bytes.end == platform::FileReadEnd::too_large) {
        return shell::Result<std::string>::fail(
            "The help file " + file_name + " in the folder " + data_folder + " has "
                + std::to_string(bytes.size)
                + " bytes, more than the 4 MB a manual may have, and is " + "not read.",
            platform::MsgStyle::error, shell::MsgKind::box);
    }
    // Any other unsuccessful end fails, with unread_reason's text on the box's second line after
    // CR LF.
    if (!bytes) {
        return shell::Result<std::string>::fail("Can not read the help file " + file_name
                                                    + " in the folder " + data_folder + ".\r\n"
                                                    + unread_reason(bytes, data_folder + file_name),
                                                platform::MsgStyle::error, shell::MsgKind::box);
    }
    // The read bytes are moved into the result; read.value is what the tests below compare.
    auto read = shell::Result<std::string>::ok(std::move(bytes.bytes));
    // An untouched copy of an earlier release's text: the user never edited it.
    if (!shipped.empty() && *read.value != shipped && was_shipped(kind, *read.value)) {
        // A failed overwrite still returns the shipped text, not the old copy, with the error box.
        if (!shell::write_file_bytes(data_folder + file_name, shipped))
            return shipped_unwritten(data_folder, file_name, std::move(shipped));
        return shell::Result<std::string>::ok(std::move(shipped));
    }
    // The folder's text as read, whether the user edited it or it equals the shipped one.
    return read;
}

}   // namespace services
