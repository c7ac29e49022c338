#pragma once
// The island's one shared state and the only channel through which the rest of the app speaks
// to the user: phases, tabs, alerts and their queue, moods, the halo, live items and the
// one-second tick. Views bind to its properties; every subsystem posts through it. Main thread
// only. The running app has one (Hub::shared()); tests build their own on fakes and virtual time.
#include "shell/TuloConfig.h"
#include "base/Scheduler.h"
#include "island/HubAnimation.h"
#include "island/IslandGeometry.h"
#include "island/IslandRecords.h"
#include "island/IslandSizing.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Engine;

namespace base {
class Defaults;
}
namespace platform {
class Haptics;
class Sounds;
} // namespace platform
namespace services {
struct Neighbours;
}

class Hub : public QObject {
    Q_OBJECT
    // Published state. Enumerations reach QML as ints (see the enums below); optional values
    // as null when absent.
    Q_PROPERTY(TuloConfig config READ config NOTIFY configChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(int tab READ tabValue WRITE setTabValue NOTIFY tabChanged)
    Q_PROPERTY(QVariant alert READ alertValue NOTIFY alertChanged)
    Q_PROPERTY(int liveIndex READ liveIndex NOTIFY liveIndexChanged)
    Q_PROPERTY(QDateTime tick READ tickValue NOTIFY tickChanged)
    Q_PROPERTY(int mood READ moodValue NOTIFY moodChanged)
    // The buddy's resting mood (tired when its energy runs low, else calm), read on the tick.
    Q_PROPERTY(int restingMood READ restingMoodValue NOTIFY restingMoodChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY hoveringChanged)
    Q_PROPERTY(IslandGeometry geometry READ geometry NOTIFY geometryChanged)
    Q_PROPERTY(QVariant recipeHover READ recipeHoverValue NOTIFY recipeHoverChanged)
    Q_PROPERTY(bool recipesByHold READ recipesByHold NOTIFY recipesByHoldChanged)
    Q_PROPERTY(bool dropTargeted READ dropTargeted WRITE setDropTargeted NOTIFY dropTargetedChanged)
    Q_PROPERTY(bool fitting READ fitting WRITE setFitting NOTIFY fittingChanged)
    Q_PROPERTY(QStringList sheet READ sheetValue NOTIFY sheetChanged)
    Q_PROPERTY(QVariant lensText READ lensTextValue NOTIFY lensTextChanged)
    Q_PROPERTY(bool lensBusy READ lensBusy WRITE setLensBusy NOTIFY lensBusyChanged)
    Q_PROPERTY(QVariant trayFilter READ trayFilterValue NOTIFY trayFilterChanged)
    Q_PROPERTY(QDateTime flareAt READ flareAtValue NOTIFY flareAtChanged)
    Q_PROPERTY(int flareKind READ flareKindValue NOTIFY flareKindChanged)
    Q_PROPERTY(double ignite READ ignite NOTIFY igniteChanged)
    Q_PROPERTY(bool igniting READ igniting NOTIFY ignitingChanged)
    // Derived values; those that depend on time also notify on the tick.
    Q_PROPERTY(QColor accent READ accentValue NOTIFY configChanged)
    Q_PROPERTY(QVariantList lives READ livesValue NOTIFY livesChanged)
    Q_PROPERTY(QVariant currentLive READ currentLiveValue NOTIFY livesChanged)
    Q_PROPERTY(bool haloAwake READ haloAwake NOTIFY haloChanged)
    Q_PROPERTY(QVariantList haloColors READ haloColorsValue NOTIFY haloChanged)
    Q_PROPERTY(double haloSpeed READ haloSpeed NOTIFY haloChanged)
    // Bumped before every published change; bindings that read animationOf() list it so they
    // re-read the hint of the change that is about to arrive.
    Q_PROPERTY(int hints READ hints NOTIFY hintsChanged)

public:
    // The record enumerations under names QML can use (Hub.Open, Hub.Tray, ...).
    enum QmlPhase { Compact, Open, Recipes, Drop, Listen };
    Q_ENUM(QmlPhase)
    enum QmlTab { Now, Tray, Spaces };
    Q_ENUM(QmlTab)
    enum QmlMood { Calm, Happy, Surprised, Sleepy, Tired };
    Q_ENUM(QmlMood)
    enum QmlHaloKind { SpectrumHalo, WarmHalo, CalmHalo };
    Q_ENUM(QmlHaloKind)

    // Finds the island's geometry for a placement text, from the screens as they are now.
    using GeometrySource = std::function<IslandGeometry(const std::string& placement)>;

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        Engine& engine;
        const services::Neighbours& neighbours;
        platform::Sounds& sounds;
        platform::Haptics& haptics;
        GeometrySource geometry;
    };

    static constexpr double idleSeconds = 12;     // an explicitly opened panel closes after this
    static constexpr double alertPause = 0.35;    // between one alert and the next
    static constexpr double sayDuration = 3.5;    // default for say()
    static constexpr double flashWindow = 1.4;    // a flare acts on the halo this long
    static constexpr std::size_t queueLimit = 20; // alerts waiting at most

    // Loads the settings, sets the accent, computes the geometry and starts the tick.
    explicit Hub(Deps deps, QObject* parent = nullptr);
    ~Hub() override;

    // The running app's hub; set once at start-up.
    static Hub& shared();
    static void setShared(Hub* hub);

    // ---- state ----
    const TuloConfig& config() const { return config_; }
    Phase phase() const { return phase_; }
    Tab tab() const { return tab_; }
    const std::optional<IslandAlert>& alert() const { return alert_; }
    int liveIndex() const { return liveIndex_; }
    base::WallTime tick() const { return tick_; }
    Mood mood() const { return mood_; }
    Mood restingMood() const { return restingMood_; }
    bool hovering() const { return hovering_; }
    const IslandGeometry& geometry() const { return geometry_; }
    std::optional<int> recipeHover() const { return recipeHover_; }
    bool recipesByHold() const { return recipesByHold_; }
    bool dropTargeted() const { return dropTargeted_; }
    bool fitting() const { return fitting_; }
    const std::vector<std::string>& sheet() const { return sheet_; }
    const std::optional<std::string>& lensText() const { return lensText_; }
    bool lensBusy() const { return lensBusy_; }
    const std::optional<std::string>& trayFilter() const { return trayFilter_; }
    base::WallTime flareAt() const { return flareAt_; }
    HaloKind flareKind() const { return flareKind_; }
    double ignite() const { return ignite_; }
    bool igniting() const { return igniting_; }
    double rootWidth() const { return rootWidth_; }
    // The neighbouring services, for the view models that show their state in the panel.
    const services::Neighbours& neighbours() const { return neighbours_; }
    // The user defaults the hub was made with (the settings page reads its override there).
    base::Defaults& defaults() const { return defaults_; }
    const Color& accent() const;
    // How the last change of a published property should be shown (by its property name).
    AnimationHint animation(std::string_view property) const;
    Q_INVOKABLE AnimationHint animationOf(const QString& property) const;
    int hints() const { return hints_; }

    // The island window's refit; run after every change of what the island shows.
    std::function<void()> onLayout;

    // Written directly by their owners (tab bar, capture sheet, text reading, tray, drop target,
    // fit calibration).
    void setTab(Tab tab);
    void setSheet(std::vector<std::string> ids);
    void setLensText(std::optional<std::string> text);
    void setLensBusy(bool busy);
    void setTrayFilter(std::optional<std::string> deskId);
    void setDropTargeted(bool targeted);
    void setFitting(bool fitting);
    void setRootWidth(double width) { rootWidth_ = width; }

    // ---- settings ----
    void apply(const TuloConfig& config);
    // Always saves, recomputes the geometry and tells the engine, even when nothing changed.
    void update(const std::function<void(TuloConfig&)>& change);
    void refreshGeometry();

    // ---- phases ----
    void open(bool byTap = false, std::optional<Tab> tab = std::nullopt);
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void touched();
    void captured(const std::vector<std::string>& ids);

    // ---- live items ----
    // Sorted by priority, highest first; allocates nothing beyond the items.
    LiveList lives() const;
    std::optional<LiveItem> currentLive() const;
    Q_INVOKABLE void flipLive(int step);

    // ---- alerts ----
    void show(IslandAlert alert);
    void say(const std::string& title, const std::string& detail = {},
             const std::string& symbol = "checkmark.circle.fill", std::optional<Color> tint = std::nullopt,
             double seconds = sayDuration);
    Q_INVOKABLE void dismissAlert();
    // Runs a button of the alert on screen (by its place in the alert's list).
    Q_INVOKABLE void runAlertAction(int index);
    std::size_t queued() const { return queue_.size(); }

    // ---- pointer, presses and drops (HubGestures.cpp) ----
    static constexpr double hoverOpenDelay = 0.2;    // resting on the compact island opens it
    static constexpr double hoverCloseDelay = 0.5;   // after leaving a panel that hover opened
    static constexpr double recipesCloseDelay = 1.2; // after leaving a strip opened by a click
    static constexpr double holdDelay = 0.38;        // a press released sooner is a tap

    static constexpr double holdSlop = 14;      // a hold moved this far shows no strip
    static constexpr double swipeSideways = 36; // sideways travel that steps the live item
    static constexpr double swipeDown = 42;     // downward travel that opens the panel
    static constexpr double pinchStep = 0.12;   // magnification that opens Desks or closes
    static constexpr std::size_t menuLimit = 5; // recipes the strip and the Now tab offer

    Q_INVOKABLE void hover(bool inside);
    // The island body's own press is on: compact without an alert, or a strip opened by a hold.
    bool pressEnabled() const;
    // Points in the island root's coordinates (x from its left edge, y down from its top).
    Q_INVOKABLE void pressChanged(QPointF at, QPointF start);
    Q_INVOKABLE void pressEnded(QPointF at);
    // The press was taken away (its grab lost): neither a tap nor a hold, and a strip it held
    // open closes, since no release will come to pick from it.
    Q_INVOKABLE void pressCancelled();
    // Farthest the current press has been from its start, in points; 0 between presses.
    double pressMoved() const { return pressMoved_; }
    bool pressing() const { return pressBegan_.has_value(); }
    // The recipe strip: by a hold it is picked from by sliding and closes on letting go; opened
    // otherwise (a right click, the hot key) it closes a moment after the pointer leaves.
    Q_INVOKABLE void showRecipes(bool byHold);
    // The first five recipes of the settings, in their order.
    std::vector<Recipe> menuRecipes() const;
    // The strip's tile under a root point, if any.
    std::optional<int> recipeIndex(QPointF at) const;
    // Collapses, then runs that recipe of the menu with a flare; an index outside only collapses.
    Q_INVOKABLE void runRecipe(int index);
    Q_INVOKABLE void beginDrop();
    Q_INVOKABLE void endDropSoon();
    // A two-finger scroll over the island: `fingerDown` is positive when the fingers move down
    // whatever the scrolling direction; answers whether the island used it.
    bool scrolled(double dx, double fingerDown, bool ended);
    void pinched(double magnification, bool ended);
    // Whether any mouse button is down anywhere on the desktop; set by the island window. A
    // hover never opens the island under a button that is down (a drag passing over it).
    std::function<bool()> mouseButtonsDown;

    // ---- moods, halo, listening, the start-up sweep ----
    void feel(Mood mood, double seconds = 2.4);
    void flare(HaloKind kind = HaloKind::spectrum);
    bool haloAwake() const;
    double haloLevel(base::WallTime at, double voice) const;
    Q_INVOKABLE double haloLevelNow() const;
    // Dictation's newest voice level (0 to 1), as it reports it now: what the halo follows.
    double voiceLevel() const;
    const std::vector<Color>& haloColors() const;
    double haloSpeed() const;
    void setListening(bool on);
    void igniteNow();

    // ---- sizes (the only source of island sizes; rules in IslandSizing) ----
    IslandSizing::Inputs sizingInputs() const;
    double earWidth() const;
    bool lyricStrip() const;
    bool isHandle() const;
    double bandHeight() const;
    geo::Size size(Phase phase, const std::optional<IslandAlert>& alert) const;
    geo::Size currentSize() const;

signals:
    void configChanged();
    void phaseChanged();
    void tabChanged();
    void alertChanged();
    void liveIndexChanged();
    void tickChanged();
    void moodChanged();
    void restingMoodChanged();
    void hoveringChanged();
    void geometryChanged();
    void recipeHoverChanged();
    void recipesByHoldChanged();
    void dropTargetedChanged();
    void fittingChanged();
    void sheetChanged();
    void lensTextChanged();
    void lensBusyChanged();
    void trayFilterChanged();
    void flareAtChanged();
    void flareKindChanged();
    void igniteChanged();
    void ignitingChanged();
    void livesChanged();
    void haloChanged();
    void hintsChanged();

private:
    base::Scheduler& scheduler_;
    base::Defaults& defaults_;
    Engine& engine_;
    const services::Neighbours& neighbours_;
    platform::Sounds& sounds_;
    platform::Haptics& haptics_;
    GeometrySource geometrySource_;

    TuloConfig config_;
    Phase phase_ = Phase::compact;
    Tab tab_ = Tab::now;
    std::optional<IslandAlert> alert_;
    int liveIndex_ = 0;
    base::WallTime tick_;
    Mood mood_ = Mood::calm;
    Mood restingMood_ = Mood::calm;
    bool hovering_ = false;
    IslandGeometry geometry_;
    std::optional<int> recipeHover_;
    bool recipesByHold_ = false;
    bool dropTargeted_ = false;
    bool fitting_ = false;
    std::vector<std::string> sheet_;
    std::optional<std::string> lensText_;
    bool lensBusy_ = false;
    std::optional<std::string> trayFilter_;
    base::WallTime flareAt_{}; // the distant past
    HaloKind flareKind_ = HaloKind::spectrum;
    double ignite_ = 1.0;
    bool igniting_ = false;
    double rootWidth_ = 0;

    std::deque<IslandAlert> queue_;
    std::optional<IslandAlert> pausing_; // taken from the queue, shown when the pause ends
    base::Timer alertWork_;
    base::Timer pauseWork_;
    base::Timer openWork_;
    base::Timer closeWork_;
    base::Timer moodWork_;
    base::Timer holdWork_;
    base::Timer dropEndWork_;
    base::Timer timer_;
    std::vector<base::Scheduler::TimerId> laterWork_; // fire-and-forget, cancelled with the hub
    bool openedByTap_ = false;
    std::optional<double> pressBegan_; // monotonic start of the current press
    double pressMoved_ = 0;
    double scrollX_ = 0;
    double scrollY_ = 0;
    double pinch_ = 0;
    double lastInteraction_ = 0; // monotonic seconds

    std::vector<AnimationHint> animations_;
    int hints_ = 0;

    void everySecond();
    void setPhase(Phase phase, bool bringWaiting = true);
    void present(IslandAlert alert);
    void scheduleAlertEnd();
    void enqueue(IslandAlert alert);
    void startPause();
    void endPause();
    void removeAlertAtOnce();
    void later(double seconds, base::Scheduler::Task task);
    void layout();
    void hint(std::string_view property, AnimationHint how);
    double secondsSince(base::WallTime t) const;

    // QML faces of the state.
    int phaseValue() const { return static_cast<int>(phase_); }
    int tabValue() const { return static_cast<int>(tab_); }
    void setTabValue(int tab);
    QVariant alertValue() const;
    QDateTime tickValue() const;
    int moodValue() const { return static_cast<int>(mood_); }
    int restingMoodValue() const { return static_cast<int>(restingMood_); }
    QVariant recipeHoverValue() const;
    QStringList sheetValue() const;
    QVariant lensTextValue() const;
    QVariant trayFilterValue() const;
    QDateTime flareAtValue() const;
    int flareKindValue() const { return static_cast<int>(flareKind_); }
    QColor accentValue() const;
    QVariantList livesValue() const;
    QVariant currentLiveValue() const;
    QVariantList haloColorsValue() const;
};
