#pragma once
#include "platform/TextRecognizer.h"

#include <mutex>
#include <vector>

namespace platform {

// Answers by the picture's width, so that a test can tell its pictures apart.
class FakeTextRecognizer final : public TextRecognizer {
public:
    std::optional<std::string> answer = std::string(); // when no width matches
    std::vector<std::pair<int, std::optional<std::string>>> byWidth;

    std::optional<std::string> recognize(const QImage& image, int dpi) override {
        std::lock_guard lock(mutex_);
        seen.push_back({image.width(), dpi});
        for (const auto& [w, text] : byWidth)
            if (w == image.width()) return text;
        return answer;
    }
    std::vector<std::pair<int, int>> seen; // width, dpi

private:
    std::mutex mutex_;
};

} // namespace platform
