#pragma once
// Reads the text of kept pictures and PDFs into the capture sheet, and joins pictures into one
// PDF that becomes a tray item. Recognition and PDF work run off the main thread; the hub, the
// store and sounds are touched only on it. Pictures and PDFs are outside input: sizes are
// bounded, and a file that cannot be read simply has no text.
#include "base/Scheduler.h"
#include "island/services/CaptureServices.h"
#include "platform/PdfReader.h"
#include "platform/Sounds.h"
#include "platform/TextRecognizer.h"
#include "shell/CaptureItem.h"

#include <QImage>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Hub;
class Store;

class Lens final : public QObject, public services::Lens {
    Q_OBJECT
public:
    static constexpr std::size_t pdfTextLimit = 20000; // user-perceived characters
    static constexpr int imageLimitMB = 256;           // a picture claiming more is not decoded
    static inline const char* noText = "No text found in this one.";

    using Work = std::function<void()>;
    struct Deps {
        Hub& hub; // not used before the first call
        std::function<Store&()> store;
        platform::TextRecognizer& recognizer;
        platform::PdfReader& pdf;
        platform::Sounds& sounds;
        const base::Clock& clock;
        // Runs work on a worker thread; `toMain` runs work on the main thread later.
        std::function<void(Work)> background;
        std::function<void(Work)> toMain;
        std::function<std::string()> newId; // empty: a new upper-case UUID
    };
    explicit Lens(Deps deps, QObject* parent = nullptr);
    ~Lens() override;

    void read(const CaptureItem& item) override;
    void makePDF(const std::vector<CaptureItem>& items) override;
    // Picture files in page order.
    void makePDF(const std::vector<std::string>& paths) override;

    // Blocking; any worker thread.
    std::optional<std::string> pdfText(const std::string& path) const;
    std::optional<std::string> ocr(const std::string& path) const;

    // "Tulo PDF yyyy-MM-dd 'at' HH.mm.pdf" in local time.
    static std::string pdfName(base::WallTime when);
    // Writes one PDF page per picture, each at its own size (its dpi, else 72), no margins;
    // false when there is none or the file cannot be written.
    static bool writePDF(const std::vector<QImage>& pages, const std::string& target);
    // Moves the finished file at `temp` into `dir` under `name`, or "stem 2.ext", "stem 3.ext"...
    // when that is taken, never replacing a file. The path it got, or nullopt (temp removed).
    static std::optional<std::string> place(const std::string& temp, const std::string& dir,
                                            const std::string& name);

private:
    std::string freshId() const;
    void pdfMade(const std::optional<std::string>& path);

    Deps deps_;
    std::uint64_t reading_ = 0; // the newest read; older answers are dropped
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Work on a worker uses this lens: the destructor waits for work that has started, and work
    // that starts later finds the lens gone.
    struct Flight {
        std::mutex mutex;
        std::condition_variable idle;
        bool alive = true;
        int running = 0;
    };
    std::shared_ptr<Flight> flight_ = std::make_shared<Flight>();
};
