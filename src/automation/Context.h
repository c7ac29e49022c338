#pragma once
// The app in front: its name, identifier and icon, and whether keys can be sent to it. The app's
// own windows never count: while one of them is active, the app before it stays described. When a
// browser comes to the front with the AI row on, the last-chat sampler gets a forced sample
// 1.5 s later (each activation its own). Main thread only.
#include "base/Scheduler.h"
#include "island/services/AutomationServices.h"
#include "platform/Apps.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

namespace automation {

class Context final : public QObject, public services::Context {
    Q_OBJECT
    Q_PROPERTY(QString appName READ appNameText NOTIFY appNameChanged)
    Q_PROPERTY(QString bundleID READ bundleIDText NOTIFY bundleIDChanged)
    Q_PROPERTY(QImage icon READ iconImage NOTIFY iconChanged)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
public:
    static constexpr double sampleDelay = 1.5;

    struct Deps {
        platform::Apps& apps;
        base::Scheduler& scheduler;
        // Whether keys can be sent now.
        std::function<bool()> trust;
        // The AI row's setting, read at each activation.
        std::function<bool()> agentsOn;
        std::function<void()> sampleAgents; // a forced sample
        std::function<bool(const std::string&)> isBrowser;
        std::string ownBundleID;
        // The quick actions of the front app (built elsewhere); empty until then.
        std::function<std::vector<services::ContextAction>()> actions;
    };
    explicit Context(Deps deps, QObject* parent = nullptr);

    void start() override;
    std::string appName() const override { return appName_; }
    std::string bundleID() const override { return bundleID_; }
    std::optional<QImage> icon() const override { return icon_; }
    bool trusted() const override { return trusted_; }
    void refreshTrust() override;
    std::vector<services::ContextAction> actions() const override;

    platform::AppKind kind() const { return kind_; }
    QString appNameText() const { return QString::fromStdString(appName_); }
    QString bundleIDText() const { return QString::fromStdString(bundleID_); }
    QImage iconImage() const { return icon_.value_or(QImage()); }

signals:
    void appNameChanged();
    void bundleIDChanged();
    void iconChanged();
    void trustedChanged();
    // After every adopted activation, once the properties hold the new app.
    void taken();

private:
    void take(const platform::RunningApp& app);
    void setTrusted(bool trusted);

    Deps d_;
    std::string appName_;
    std::string bundleID_;
    std::optional<QImage> icon_;
    platform::AppKind kind_ = platform::AppKind::other;
    bool trusted_ = false;
    bool started_ = false;
};

} // namespace automation
