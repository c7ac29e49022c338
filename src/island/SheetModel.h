#pragma once
// What the capture sheet shows right after a keep, worked out in one place: the items the hub's
// sheet names (gone ones skipped), their first three pictures, the heading, the detail line
// (recognised text, "Reading…", the decoder's answer or the first title) and the buttons with
// what each does. The moment and the time zone come in, so the rules are tested without a
// clock. Refreshes on the hub's and the store's changes and on the tick. Main thread only.
#include "island/PopupMenu.h"
#include "island/StoreViewModel.h"
#include "island/services/CaptureServices.h"
#include "shell/CaptureItem.h"
#include "shell/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Hub;
class QQuickItem;
class Store;

class SheetModel : public StoreViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList thumbs READ thumbsValue NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(int detailKind READ detailKindValue NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QVariantList buttons READ buttonsValue NOTIFY changed)

public:
    static constexpr std::size_t thumbLimit = 3;
    static inline const char* noDesks = "Freeze a desk first (Desks tab)";

    enum class Detail { lens, reading, answer, title };
    struct Thumb {
        std::string id, symbol, text, path;
        bool image = false;
        bool textual = false;
        bool operator==(const Thumb&) const = default;
    };
    struct Button {
        std::string id; // "read", "pdf", "copy", "done"
        std::string text, symbol;
        bool primary = false;
        bool operator==(const Button&) const = default;
    };
    struct Values {
        std::vector<std::string> ids; // of the items found, in the sheet's order
        std::vector<Thumb> thumbs;
        std::string heading;
        Detail detail = Detail::title;
        std::string detailText;
        std::vector<Button> buttons;         // after "File under…", which is always first
        std::optional<std::string> readable; // the item "Read text" reads
        std::vector<std::string> images;     // what "Make one PDF" joins
        std::optional<std::string> copy;     // what the copy button copies
        bool operator==(const Values&) const = default;
    };
    struct Inputs {
        const std::vector<std::string>& sheet;
        std::function<std::optional<CaptureItem>(const std::string& id)> item;
        const std::optional<std::string>& lensText;
        bool lensBusy = false;
        // The decoder at the moment and in the zone the caller chose.
        std::function<std::optional<services::Answer>(const std::string& text)> decode;
    };
    static Values compute(const Inputs& in);
    // "File under…": every desk in store order, or the one inert entry when there are none.
    static std::vector<MenuRow> fileUnderMenu(const std::vector<Workspace>& desks);

    explicit SheetModel(QObject* parent = nullptr); // the app's store
    // `zone` and `now` as the sheet asks for them; empty: the system's.
    SheetModel(Hub& hub, Store& store, std::function<std::string()> zone = {}, QObject* parent = nullptr);
    ~SheetModel() override;

    const Values& values() const { return v_; }
    QVariantList thumbsValue() const;
    QString heading() const { return QString::fromStdString(v_.heading); }
    int detailKindValue() const { return static_cast<int>(v_.detail); }
    QString detail() const { return QString::fromStdString(v_.detailText); }
    QVariantList buttonsValue() const;

    // From the views.
    Q_INVOKABLE void press(const QString& button);
    Q_INVOKABLE void copyText(const QString& text);
    Q_INVOKABLE void dragThumb(const QString& id);
    // "File under…" opens under its button.
    Q_INVOKABLE void showFileUnder(QQuickItem* button);
    void fileUnder(const std::string& deskId);
    QMenu* menu() const;

public slots:
    void refresh() override;

signals:
    void changed();

protected:
    void watch(Hub& hub) override;

private:
    std::function<std::string()> zone_;
    Values v_;
    QPointer<QMenu> menu_;
};
