#pragma once
// The base of the panel's view models that read the hub and the store: both handed in from C++
// or set from QML (the app's store unless one is given); a model refreshes on the store's changes
// and the hub signals it watches, and not before QML has set its properties. Main thread only.
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQmlIntegration>

class Hub;
class Store;

class StoreViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    // The app's store unless one is given.
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)

public:
    using QObject::QObject;

public slots:
    virtual void refresh() {}

signals:
    void hubChanged();
    void storeChanged();

protected:
    // A derived constructor's last step: from here on the model follows both.
    void bind(Hub& hub, Store& store);
    // Connects the hub's signals that call for a refresh.
    virtual void watch(Hub&) {}
    Store& store();
    void classBegin() override { complete_ = false; }
    void componentComplete() override;

    QPointer<Hub> hub_;
    Store* store_ = nullptr;
    bool complete_ = true; // false while QML sets the properties

private:
    QObject* hubObject() const;
    void setHubObject(QObject* hub);
    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    void useStore(Store* store);
    void attach(Hub* hub);
};
