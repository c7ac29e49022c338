#pragma once
// An update's package on disk: its signature, its unpacking and the swap of the install folder.
// The package is a gzip-compressed tar of one folder "Tulo/" holding the install tree
// (bin/tulo, share/tulo/BUILD with the build number, ...), signed as a whole with Ed25519ph; the
// signature travels Base64-encoded beside it. Blocking file work: call it from a worker.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

struct Limits {
    std::uint64_t bytes = std::uint64_t(512) << 20; // unpacked, all entries together
    std::size_t entries = 20000;
};

// Whether `file` carries `signature` (Base64 of 64 bytes) by the holder of `publicKey` (Base64
// of 32 bytes). The file is read in pieces, never whole.
bool verifySignature(const std::string& file, std::string_view signature, std::string_view publicKey);

// Unpacks the package into the empty folder `into`: the folder "Tulo/" becomes `into` itself.
// Only folders, regular files and symbolic links that stay inside are taken; anything else
// ("..", absolute names, links that leave the tree, hard links, devices, a second top folder,
// more than the limits) refuses the whole package. Returns the reason for a refusal.
std::optional<std::string> unpack(const std::string& package, const std::string& into, const Limits& limits);

// The install folder of the program at `program` when it can replace itself: the program is
// <root>/bin/tulo, <root>/share/tulo/BUILD exists, and both the root and its parent folder are
// writable. A build tree or a read-only install answers nothing.
std::optional<std::string> installRoot(const std::string& program);

// The build number in <root>/share/tulo/BUILD; 0 when it cannot be read.
std::int64_t installedBuild(const std::string& root);

struct Install {
    std::string package;
    std::string signature;
    std::string publicKey;
    std::string root;         // the install folder, replaced as a whole
    std::int64_t offered = 0; // the build the feed offered: the package must hold exactly it
    std::int64_t running = 0; // and it must be newer than this
    Limits limits;
};

struct Outcome {
    bool ok = false;
    std::string reason; // why not, for the log
};

// Verifies the package, unpacks it beside the install folder, checks its build number, then
// swaps it in at once with the old tree kept as "<root>.previous". On any failure the install
// folder is untouched and nothing staged is left behind.
Outcome install(const Install& request);

} // namespace update
