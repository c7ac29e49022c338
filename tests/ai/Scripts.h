#pragma once
// Small executable scripts the tests write into a scratch folder.
#include "support/TestEnv.h"

#include <string>
#include <sys/stat.h>

namespace ai_test {

inline std::string script(const testing_support::ScratchDir& dir, const std::string& name,
                          const std::string& body, mode_t mode = 0755) {
    const std::string path = dir.file(name);
    testing_support::writeAll(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), mode);
    return path;
}

} // namespace ai_test
