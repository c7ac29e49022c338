/*
 * Passes captured audio to the current recognition request and, while a recording is open, to a
 * CAF file. Either can be missing, and append skips it. The request can be swapped without
 * disturbing the file, and stopRecording(true) leaves the caller to delete what it returns.
 */
#include "dictation/Feed.h"

#include "platform/AudioCapture.h"

#include <QUuid>
#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace dictation {

Feed::~Feed() {
    // Deletes a recording that nobody has claimed.
    stopRecording(false);
}

void Feed::startRecording(const std::string& folder) {
    std::lock_guard g(lock_);
    if (file_ != nullptr || folder.empty()) return;
    const std::string name =
        prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + suffix;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    SF_INFO info{};
    info.samplerate = platform::AudioCapture::sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    // SF_TRUE gives the descriptor to libsndfile, so sf_close closes it as well.
    SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (f == nullptr) {
        ::unlink(path.c_str());
        return;
    }
    file_ = f;
    url_ = path;
}

void Feed::append(const float* samples, std::size_t frames) {
    std::lock_guard g(lock_);
    if (request_) request_->append(samples, frames);
    if (file_ != nullptr) sf_writef_float(static_cast<SNDFILE*>(file_), samples, sf_count_t(frames));
}

void Feed::set(std::shared_ptr<platform::SpeechRequest> request) {
    std::lock_guard g(lock_);
    request_ = std::move(request);
}

std::optional<std::string> Feed::stopRecording(bool keep) {
    std::lock_guard g(lock_);
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
    // Emptying the path makes a second stop return nothing, so a file already handed over is not
    // deleted here.
    auto url = std::exchange(url_, std::nullopt);
    if (keep || !url) return url;
    ::unlink(url->c_str());
    return std::nullopt;
}

// Matches by name alone, so a recording in progress would go too; call it while no take is
// recording.
void Feed::sweep(const std::string& folder) {
    if (folder.empty()) return;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n(e->d_name);
        if (n.starts_with(prefix) && n.ends_with(suffix)) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

} // namespace dictation
