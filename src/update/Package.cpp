/*
 * Checks, unpacks and installs an update package with libsodium, libarchive and plain file calls.
 * install() ties the steps together in a fixed order: the signature over the whole file is
 * verified before libarchive reads a byte of it, then the tree is unpacked into a staging folder,
 * its build number and program are checked, and only then is it exchanged with the install folder.
 * Until that exchange, a failure removes just the staging folder. The helpers report a refusal as
 * a reason text or an empty result, and the functions share no state.
 */
#include "update/Package.h"

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace update {

namespace fs = std::filesystem;

namespace {

// Decodes to exactly the given size. Text that is too long does not fit the buffer and fails in
// libsodium, and text that is too short is caught by the length test. Spaces and line ends are
// skipped, so a signature file that ends in a newline still decodes.
std::optional<std::vector<unsigned char>> fromBase64(std::string_view text, std::size_t size) {
    std::vector<unsigned char> out(size);
    std::size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != size)
        return std::nullopt;
    return out;
}

// The entry's name inside "Tulo/", or nothing when it is not inside it. "Tulo/" itself is "".
std::optional<std::string> inside(std::string_view name) {
    // Archives made from "." carry this prefix. With it gone, "./Tulo/bin/tulo" and
    // "Tulo/bin/tulo" both give "bin/tulo".
    if (name.starts_with("./")) name.remove_prefix(2);
    if (name == "Tulo" || name == "Tulo/") return std::string();
    if (!name.starts_with("Tulo/")) return std::nullopt;
    name.remove_prefix(5);
    // Folder entries usually end in a slash, which would count as an empty part below and refuse
    // them.
    while (name.ends_with('/'))
        name.remove_suffix(1);
    if (name.empty() || name.front() == '/') return std::nullopt;
    // No part may climb or be empty; libarchive's checks come on top of this.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        start = end + 1;
    }
    return std::string(name);
}

// Whether a link at `at` (inside the tree) pointing to `target` stays inside the tree.
bool staysInside(const std::string& at, std::string_view target) {
    if (target.empty() || target.front() == '/') return false;
    // The parts of the folder the link lies in are kept as a stack, because a relative target
    // starts from there. For a link at "share/a/link", the target "../../bin/tulo" empties the
    // stack and then enters bin, which is accepted; one more ".." would find the stack empty and
    // is refused.
    std::vector<std::string> parts;
    std::string_view dir(at);
    const auto slash = dir.rfind('/');
    dir = slash == std::string_view::npos ? std::string_view() : dir.substr(0, slash);
    std::size_t start = 0;
    while (start < dir.size()) {
        const std::size_t end = std::min(dir.find('/', start), dir.size());
        parts.emplace_back(dir.substr(start, end - start));
        start = end + 1;
    }
    start = 0;
    while (start <= target.size()) {
        const std::size_t end = std::min(target.find('/', start), target.size());
        const std::string_view part = target.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return true;
}

// These two free their archive on each way out of unpack(), the early refusals included. Freeing
// the disk writer also closes it, and that is when libarchive applies the folder modes and times
// it holds back until the contents are written.
struct Reader {
    archive* a = archive_read_new();
    ~Reader() { archive_read_free(a); }
};
struct Writer {
    archive* a = archive_write_disk_new();
    ~Writer() { archive_write_free(a); }
};

// lstat does not follow links, so a symbolic link to a regular file answers false.
bool regularFile(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Uses the multi-part form of Ed25519, which hashes the file piece by piece and checks the
// signature over the hash at the end. A plain Ed25519 signature of the same file does not verify
// here.
bool verifySignature(const std::string& file, std::string_view signature, std::string_view publicKey) {
    if (sodium_init() < 0) return false;
    const auto sig = fromBase64(signature, crypto_sign_BYTES);
    const auto key = fromBase64(publicKey, crypto_sign_PUBLICKEYBYTES);
    if (!sig || !key) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::vector<unsigned char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal has delivered nothing and is simply tried again. A real
        // error ends the loop with ok false, so a file read only in part cannot pass.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        crypto_sign_update(&state, buffer.data(), std::size_t(n));
    }
    ::close(fd);
    return ok && crypto_sign_final_verify(&state, sig->data(), key->data()) == 0;
}

std::optional<std::string> unpack(const std::string& package, const std::string& into, const Limits& limits) {
    Reader in;
    archive_read_support_filter_gzip(in.a);
    archive_read_support_format_tar(in.a);
    if (archive_read_open_filename(in.a, package.c_str(), 64 * 1024) != ARCHIVE_OK) return "not a package";
    Writer out;
    // Each entry's own name is checked for absolute and climbing parts before it is placed under
    // the staging folder, whose absolute name libarchive's absolute-path check would refuse;
    // its checks for ".." and for writing through a link on disk apply to the placed name.
    archive_write_disk_set_options(out.a, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                              ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
    for (;;) {
        archive_entry* e = nullptr;
        const int r = archive_read_next_header(in.a, &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return "a damaged package";
        // Every header counts, the one for "Tulo/" itself included.
        if (++entries > limits.entries) return "too many entries";
        const char* raw = archive_entry_pathname(e);
        const auto name = raw ? inside(raw) : std::nullopt;
        if (!name) return "an entry outside Tulo/";
        const mode_t type = archive_entry_filetype(e);
        if (archive_entry_hardlink(e)) return "a hard link";
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) return "an entry that is not a file";
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(e);
            if (!target || !staysInside(*name, target)) return "a link that leaves the tree";
        }
        // The top folder stands for the staging folder, which exists already, so nothing is
        // written for it and its mode and time are not taken over.
        if (name->empty()) {
            if (type != AE_IFDIR) return "Tulo is not a folder";
            continue;
        }
        const std::int64_t size = archive_entry_size(e);
        // bytes never exceeds the limit, so the subtraction cannot wrap. Adding first could
        // overflow with a huge size. With a limit of 100 and 60 used, 40 more pass and 41 are
        // refused. The test comes before anything of the entry is written.
        if (size < 0 || std::uint64_t(size) > limits.bytes - bytes) return "too large";
        bytes += std::uint64_t(size);
        // Plain permissions only: no set-user or set-group bits from a download.
        archive_entry_set_perm(e, archive_entry_perm(e) & 0755);
        const std::string target = into + "/" + *name;
        archive_entry_set_pathname(e, target.c_str());
        // Only ARCHIVE_OK goes on; a mere warning from libarchive also refuses the package.
        if (archive_write_header(out.a, e) != ARCHIVE_OK) return "couldn't write " + *name;
        if (type == AE_IFREG) {
            const void* block = nullptr;
            std::size_t length = 0;
            la_int64_t offset = 0;
            for (;;) {
                // Each block brings its own offset, so holes in a sparse file keep their place.
                const int d = archive_read_data_block(in.a, &block, &length, &offset);
                if (d == ARCHIVE_EOF) break;
                if (d != ARCHIVE_OK) return "a damaged package";
                if (archive_write_data_block(out.a, block, length, offset) != ARCHIVE_OK)
                    return "couldn't write " + *name;
            }
        }
        if (archive_write_finish_entry(out.a) != ARCHIVE_OK) return "couldn't write " + *name;
    }
    if (entries == 0) return "an empty package";
    return std::nullopt;
}

std::optional<std::string> installRoot(const std::string& program) {
    std::error_code ec;
    const fs::path exe = fs::canonical(program, ec);
    if (ec || exe.filename() != "tulo" || exe.parent_path().filename() != "bin") return std::nullopt;
    const fs::path root = exe.parent_path().parent_path();
    if (!regularFile(root / "share/tulo/BUILD")) return std::nullopt;
    // The update exchanges names in the parent folder, so write access to the install folder alone
    // would not be enough.
    if (::access(root.c_str(), W_OK) != 0 || ::access(root.parent_path().c_str(), W_OK) != 0)
        return std::nullopt;
    return root.string();
}

std::int64_t installedBuild(const std::string& root) {
    const fs::path file = fs::path(root) / "share/tulo/BUILD";
    if (!regularFile(file)) return 0;
    std::ifstream in(file);
    // At most 31 characters are read. gcount() gives the length, so a short or empty file needs no
    // terminator.
    std::array<char, 32> text{};
    in.read(text.data(), text.size() - 1);
    std::string_view v(text.data(), std::size_t(in.gcount()));
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' '))
        v.remove_suffix(1);
    std::int64_t n = 0;
    for (const char c : v) {
        // The bound leaves room for one more digit of up to 9, so the next step cannot overflow:
        // the largest n let through, 922337203685477579, grows to at most 9223372036854775799. A
        // longer number, or any other character, gives 0.
        if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

Outcome install(const Install& r) {
    if (!verifySignature(r.package, r.signature, r.publicKey))
        return {false, "the signature does not verify"};
    const fs::path root(r.root);
    // Staging lies in the parent of the install folder because a rename works only within one file
    // system.
    std::string pattern = (root.parent_path() / ".tulo-staging-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {false, "couldn't make a staging folder"};
    const fs::path staging(pattern);
    const auto clean = [&](std::string why) {
        std::error_code ec;
        fs::remove_all(staging, ec);
        return Outcome{false, std::move(why)};
    };
    ::chmod(staging.c_str(), 0755);
    if (const auto refused = unpack(r.package, staging.string(), r.limits)) return clean(*refused);
    // A missing or unreadable BUILD gives 0 and so does not match an offered build above 0. The
    // exact match keeps a validly signed package of another build from being installed under this
    // offer.
    const std::int64_t build = installedBuild(staging.string());
    if (build != r.offered) return clean("the package holds another build");
    if (build <= r.running) return clean("the package is not newer");
    if (!regularFile(staging / "bin/tulo")) return clean("the package has no program");
    // RENAME_EXCHANGE swaps the two names in one step, so there is no moment without an install
    // folder. A plain rename could not replace a folder that has contents.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) != 0)
        return clean(std::string("couldn't swap: ") + std::strerror(errno));
    // The staging name now holds the old tree: it becomes the previous copy.
    const fs::path previous = root.string() + ".previous";
    std::error_code ec;
    // The earlier previous copy must go first, because a folder cannot be renamed over one that is
    // not empty.
    fs::remove_all(previous, ec);
    // The new tree is already in place, so this still counts as a success; the reason only tells
    // where the old copy is.
    if (::rename(staging.c_str(), previous.c_str()) != 0)
        return {true, "the old copy stays at " + staging.string()};
    return {true, {}};
}

} // namespace update
