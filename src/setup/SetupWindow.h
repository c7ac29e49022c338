#pragma once
// The permissions walkthrough's window: 520 × 560, dark, closable but not resizable, its
// content SetupView over a SetupViewModel. Closing it only hides it; the model keeps it.
#include "setup/Setup.h"
#include "setup/SetupViewModel.h"

#include <memory>

class QQuickView;

namespace setup {

class SetupWindow final : public Setup::Window {
public:
    static constexpr int width = 520;
    static constexpr int height = 560;

    SetupWindow(Setup& setup, SetupViewModel::Buddy buddy);
    ~SetupWindow() override;

    void present() override;
    void close() override;
    bool visible() const override;

    SetupViewModel& model() { return *model_; }
    QQuickView& view() { return *view_; }

private:
    std::unique_ptr<SetupViewModel> model_;
    std::unique_ptr<QQuickView> view_;
    bool placed_ = false;
};

} // namespace setup
