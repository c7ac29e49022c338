/*
 * Reads text from pictures on one Tesseract engine that a single worker thread owns. recognize
 * prepares the image on the caller's thread, queues a job, starts the worker if needed and blocks
 * on a future until that job answers. Engine::loop runs jobs one at a time in order, and hands
 * them a null engine if initialisation failed, so callers still get an answer. No text found gives
 * an empty string; failure gives nullopt.
 */
#include "platform/x11/TesseractRecognizer.h"

#include <QPainter>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <thread>

namespace platform {

struct TesseractRecognizer::Engine {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(tesseract::TessBaseAPI*)>> jobs;
    bool stopping = false;
    std::thread thread; // started with the first job

    void loop() {
        // Tesseract sets OpenMP thread counts itself and only gains ~nothing from them: no
        // nested parallel regions on this thread means one thread, CPU time equal to wall time.
        omp_set_max_active_levels(0);
        tesseract::TessBaseAPI api;
        const bool ready = api.Init(nullptr, "eng") == 0;
        if (ready) api.SetVariable("tessedit_do_invert", "0"); // pictures come in dark on light
        for (;;) {
            std::function<void(tesseract::TessBaseAPI*)> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                // Stops only with an empty queue: jobs queued before stopping still run, since a
                // caller is blocked on each.
                if (jobs.empty()) break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job(ready ? &api : nullptr);
        }
        api.End();
    }
};

TesseractRecognizer::TesseractRecognizer() : engine_(std::make_unique<Engine>()) {}

TesseractRecognizer::~TesseractRecognizer() {
    {
        std::lock_guard lock(engine_->mutex);
        engine_->stopping = true;
    }
    engine_->wake.notify_all();
    if (engine_->thread.joinable()) engine_->thread.join();
}

QImage TesseractRecognizer::prepare(const QImage& image) {
    QImage flat = image;
    if (image.hasAlphaChannel()) {
        // White behind transparent parts; without it dark text on a transparent ground could turn
        // dark on dark.
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    std::uint64_t sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        // Counts width, not bytesPerLine, to leave out the padding at a row's end.
        for (int x = 0; x < grey.width(); ++x)
            sum += row[x];
    }
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(grey.width()) * static_cast<std::uint64_t>(grey.height());
    // Inverts when the mean is below 128: 100 pixels summing to 3000 are under 12800 and flip;
    // exactly 12800 does not.
    if (pixels > 0 && sum < pixels * 128) grey.invertPixels();
    return grey;
}

std::optional<std::string> TesseractRecognizer::recognize(const QImage& image, int dpi) {
    if (image.isNull()) return std::nullopt;
    const QImage grey = prepare(image);
    std::promise<std::optional<std::string>> answer;
    auto result = answer.get_future();
    {
        std::lock_guard lock(engine_->mutex);
        // After stopping the worker may be gone, and a job queued then would never be answered.
        if (engine_->stopping) return std::nullopt;
        if (!engine_->thread.joinable()) engine_->thread = std::thread([e = engine_.get()] { e->loop(); });
        // Capturing locals by reference works because this call does not return before the job has
        // set the answer.
        engine_->jobs.push_back([&grey, dpi, &answer](tesseract::TessBaseAPI* api) {
            if (api == nullptr) return answer.set_value(std::nullopt);
            // Row length is passed apart from width, as QImage pads rows: 10 pixels usually take
            // 12 bytes.
            api->SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                          static_cast<int>(grey.bytesPerLine()));
            api->SetSourceResolution(dpi > 0 ? dpi : 96);
            if (api->Recognize(nullptr) != 0) {
                api->Clear();
                return answer.set_value(std::nullopt);
            }
            std::string text;
            std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
            if (it) {
                do {
                    std::unique_ptr<char[]> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    // continue goes to the Next test, so a skipped line still advances.
                    if (!line) continue;
                    std::string s(line.get());
                    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
                        s.pop_back();
                    if (s.empty()) continue;
                    if (!text.empty()) text += '\n';
                    text += s;
                } while (it->Next(tesseract::RIL_TEXTLINE));
            }
            api->Clear();
            answer.set_value(std::move(text));
        });
    }
    engine_->wake.notify_one();
    return result.get();
}

} // namespace platform
