// Where the recogniser's model lies, apart from the recogniser: the app asks for it without
// loading the speech module.
#include "platform/x11/SphinxRecognizer.h"

#include <sys/stat.h>

namespace platform {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace

SphinxRecognizer::Model SphinxRecognizer::Model::installed() {
    const std::string base = "/usr/share/pocketsphinx/model/en-us/";
    return {base + "en-us", base + "en-us.lm.bin", base + "cmudict-en-us.dict", {}};
}

bool SphinxRecognizer::Model::present() const {
    return exists(hmm + "/mdef") && exists(dict) && (jsgf.empty() ? exists(lm) : exists(jsgf));
}

} // namespace platform
