// The recogniser as the app reaches it: from a module opened the first time dictation asks.
#include "platform/x11/SpeechModule.h"

#include "support/TestEnv.h"

#include <QFile>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

TEST(SpeechModule, OpensOnFirstUseAndRecognisesAsTheEngineDoes) {
    testing_support::ScratchDir scratch;
    platform::SpeechModule module({scratch.file("nowhere.so"), TULO_SPEECH_MODULE_PATH});
    platform::LoadedSpeechRecognizer speech(module);
    EXPECT_FALSE(module.loaded());
    ASSERT_TRUE(speech.available());
    EXPECT_TRUE(module.loaded());

    // The end of the audio gives the final result, on the recogniser's thread.
    std::mutex lock;
    std::condition_variable done;
    bool final = false;
    auto request = speech.start({}, [&](const platform::SpeechResult& r) {
        const std::lock_guard g(lock);
        final = final || r.final;
        done.notify_all();
    });
    ASSERT_TRUE(request);
    const std::vector<float> quiet(1600, 0.0F);
    request->append(quiet.data(), quiet.size());
    request->endAudio();
    std::unique_lock g(lock);
    // A safety net for the decoder's first load, not a timing.
    EXPECT_TRUE(done.wait_for(g, std::chrono::seconds(60), [&] { return final; }));
}

TEST(SpeechModule, AModuleThatDoesNotLoadCannotListen) {
    testing_support::ScratchDir scratch;
    const std::string notAModule = scratch.file("fake.so");
    {
        QFile f(QString::fromStdString(notAModule));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    platform::SpeechModule module({scratch.file("nowhere.so"), notAModule});
    platform::LoadedSpeechRecognizer speech(module);
    EXPECT_FALSE(speech.available());
    EXPECT_EQ(speech.start({}, [](const platform::SpeechResult&) {}), nullptr);
    EXPECT_FALSE(module.loaded());
}

} // namespace
