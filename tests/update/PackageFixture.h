#pragma once
// Packages for the tests: gzip-compressed tars written entry by entry (so a test can put in
// what a hostile package would), signed with the tests' own Ed25519 key, and install folders
// made in a scratch folder.
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace update_test {

namespace fs = std::filesystem;

struct Entry {
    enum Kind { file, folder, link, hardlink } kind = file;
    std::string name;
    std::string content; // a file's bytes, a link's target
};

// The one private key in the repository: the tests' fixture, never the releases'.
struct TestKey {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    explicit TestKey(unsigned char fill = 7) {
        if (sodium_init() < 0) std::abort();
        unsigned char seed[crypto_sign_SEEDBYTES];
        for (unsigned char& b : seed)
            b = fill;
        crypto_sign_seed_keypair(pk, sk, seed);
    }
    static std::string base64(const unsigned char* bytes, std::size_t n) {
        std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL);
        out.resize(std::strlen(out.c_str()));
        return out;
    }
    std::string publicKey() const { return base64(pk, sizeof pk); }
    // Base64 of the Ed25519ph signature of the file's bytes.
    std::string sign(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        crypto_sign_state st;
        crypto_sign_init(&st);
        crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_final_create(&st, sig, nullptr, sk);
        return base64(sig, sizeof sig);
    }
};

inline void writePackage(const std::string& path, const std::vector<Entry>& entries) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, path.c_str());
    for (const Entry& e : entries) {
        archive_entry* x = archive_entry_new();
        archive_entry_set_pathname(x, e.name.c_str());
        switch (e.kind) {
        case Entry::file:
            archive_entry_set_filetype(x, AE_IFREG);
            archive_entry_set_perm(x, 0755);
            archive_entry_set_size(x, la_int64_t(e.content.size()));
            break;
        case Entry::folder:
            archive_entry_set_filetype(x, AE_IFDIR);
            archive_entry_set_perm(x, 0755);
            break;
        case Entry::link:
            archive_entry_set_filetype(x, AE_IFLNK);
            archive_entry_set_perm(x, 0777);
            archive_entry_set_symlink(x, e.content.c_str());
            break;
        case Entry::hardlink:
            archive_entry_set_filetype(x, AE_IFREG);
            archive_entry_set_hardlink(x, e.content.c_str());
            break;
        }
        archive_write_header(a, x);
        if (e.kind == Entry::file) archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(x);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// A release's tree: the program and its build number.
inline std::vector<Entry> release(int build, std::vector<Entry> extra = {}) {
    std::vector<Entry> e{
        {Entry::folder, "Tulo/", ""},
        {Entry::folder, "Tulo/bin", ""},
        {Entry::file, "Tulo/bin/tulo", "#!/bin/sh\necho build " + std::to_string(build) + "\n"},
        {Entry::folder, "Tulo/share/tulo", ""},
        {Entry::file, "Tulo/share/tulo/BUILD", std::to_string(build) + "\n"}};
    e.insert(e.end(), extra.begin(), extra.end());
    return e;
}

// An installed copy at <parent>/tulo of `build`.
inline std::string installTree(const fs::path& parent, int build) {
    const fs::path root = parent / "tulo";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/tulo");
    std::ofstream(root / "bin/tulo") << "#!/bin/sh\necho old\n";
    fs::permissions(root / "bin/tulo", fs::perms(0755));
    std::ofstream(root / "share/tulo/BUILD") << build << "\n";
    return root.string();
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

// Everything in `dir` except `keep`, for checking that nothing staged was left.
inline std::vector<std::string> others(const fs::path& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (std::find(keep.begin(), keep.end(), e.path().filename().string()) == keep.end())
            out.push_back(e.path().filename().string());
    return out;
}

} // namespace update_test
