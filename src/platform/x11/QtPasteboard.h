#pragma once
// The X11 clipboard through QClipboard. The count rises on every QClipboard::dataChanged:
// the app's own writes (Qt announces them at once) and other clients' (XFixes owner changes).
#include "platform/Pasteboard.h"

#include <QObject>

class QClipboard;

namespace platform {

class QtPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    // Needs the QGuiApplication; lives on the main thread.
    explicit QtPasteboard(QObject* parent = nullptr);

    std::int64_t changeCount() const override { return count_; }
    void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    bool ownedByUs() const override;
    std::vector<std::string> types() const override;
    std::optional<std::string> text() const override;
    std::vector<std::string> filePaths() const override;
    std::optional<QImage> image() const override;
    std::optional<std::string> data(const std::string& mimeType, std::int64_t limit) const override;

    void clear() override;
    void writeText(const std::string& text) override;
    void writeFiles(const std::vector<std::string>& paths) override;
    void writeImage(const QImage& image) override;
    PasteboardSnapshot snapshot(std::int64_t limitPerType) const override;
    void restore(const PasteboardSnapshot& items) override;
    void writeMarkedText(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& extra,
                         std::function<void()> fetched) override;

private:
    QClipboard* clipboard_;
    std::int64_t count_ = 0;
    std::function<void()> handler_;
};

} // namespace platform
