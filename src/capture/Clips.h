#pragma once
// Clipboard history: the last ten things the user copied in other apps, newest first, in memory
// only. The copy watcher hands it every outside change that is not marked; the clipboard row shows
// it. Pictures are files in a private temporary folder that is emptied when the history is made.
// Main thread only.
#include "base/Scheduler.h"
#include "island/services/AiServices.h"
#include "island/services/AutomationServices.h"
#include "island/services/CaptureServices.h"
#include "platform/ClipboardReader.h"
#include "platform/Haptics.h"

#include <QAbstractListModel>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

class Capture;
class Hub;
class QMenu;
class QMimeData;

class Clips final : public QObject, public services::Clips {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* clips READ model CONSTANT)
    Q_PROPERTY(QString justCopied READ justCopiedText NOTIFY justCopiedChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY clipsChanged)
public:
    struct Clip {
        enum class Kind { text, image, files };
        std::string id;
        Kind kind = Kind::text;
        std::string text;
        std::optional<std::string> image; // the picture's file in `dir`
        std::vector<std::string> files;   // absolute paths, in the order copied
        std::string app;
        base::WallTime at{};

        bool operator==(const Clip&) const = default;
        // One line: the trimmed text with line feeds as spaces, "Image", a file's name or "3 files".
        std::string title() const;
    };
    static constexpr int limit = 10;
    static constexpr std::size_t textLimit = 100'000; // user-perceived characters
    // The text as the history keeps it: its first `textLimit` characters.
    static std::string cutText(const std::string& text);

    struct Deps {
        base::Scheduler& scheduler;
        platform::Haptics& haptics;
        services::Keys& keys;
        services::Context& context;
        services::Intuition& intuition;
        Hub& hub;        // not used before the first call
        std::string dir; // emptied (links not followed) and made again, owner-only
    };
    explicit Clips(Deps deps, QObject* parent = nullptr);
    ~Clips() override;

    // The default folder: "TuloClips" in the app's private temporary folder.
    static std::string defaultDir();

    const std::vector<Clip>& clips() const { return clips_; }
    const std::optional<std::string>& justCopied() const { return justCopied_; }
    const std::string& dir() const { return dir_; }
    bool empty() const override { return clips_.empty(); }

    // At most one entry per outside change: files, else text that is not blank, else a picture.
    void record(const platform::ClipboardSnapshot& copy, const std::string& app);
    void copy(const Clip& clip);
    void pick(const Clip& clip);
    void paste(const Clip& clip);
    void remove(const std::string& id);
    void clear();
    // What dragging an entry out carries: the text, the picture's bytes or the first file only.
    QMimeData* provider(const Clip& clip) const;
    // "Keep in tray": the text, the files or the picture go to capture; a gone picture does nothing.
    void keepInTray(const Clip& clip);
    void setCapture(Capture* capture) { capture_ = capture; }
    // The tile's menu: "Copy", "Paste here", "Keep in tray", a divider, "Forget".
    QMenu* menuFor(const std::string& id);

    // For the views, by entry id; an unknown id does nothing.
    Q_INVOKABLE void pickId(const QString& id);
    Q_INVOKABLE void pasteId(const QString& id);
    Q_INVOKABLE void removeId(const QString& id);
    Q_INVOKABLE void clearAll() { clear(); }
    Q_INVOKABLE void keepId(const QString& id);
    // Shows the tile's menu at the pointer, as a window of its own.
    Q_INVOKABLE void showMenu(const QString& id);
    // Drags the entry out from the current press (a nested loop until the drop).
    Q_INVOKABLE void drag(const QString& id);
    const Clip* find(const std::string& id) const;

signals:
    void clipsChanged();
    void justCopiedChanged();

private:
    void add(Clip clip);
    void publish(std::vector<Clip> clips);
    QAbstractListModel* model() const;
    QString justCopiedText() const;

    Deps deps_;
    std::string dir_;
    std::vector<Clip> clips_;
    std::optional<std::string> justCopied_;
    base::Timer pasteTimer_;
    base::Timer badgeTimer_;
    Capture* capture_ = nullptr;
    class Model;
    Model* model_;
};
