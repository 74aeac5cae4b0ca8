#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace platform {

// The embedded web page of the main window and the settings form. The browser view is made
// only after the widget is first shown, so the browser's processes start after the window
// is on screen and no page load holds up start-up. When the page cannot be loaded (no
// network, connection refused, an HTTP status of 400 or more) our own fallback page is shown
// in place of the browser's error page.
class WebPage : public QWidget {
    Q_OBJECT
public:
    explicit WebPage(QWidget* parent = nullptr);
    ~WebPage() override;

    // Loads the address the first time the widget is shown, or at once if it is visible
    // already. A later call loads the new address.
    void navigateWhenShown(const QUrl& url);
    // Makes the page shown when the load fails; called at that moment, so its figures are
    // current. Without one a short notice naming the address is shown.
    void setFallbackHtml(std::function<QString()> makeHtml);

    QUrl triedUrl() const { return triedUrl_; }
    bool showingFallback() const { return state_ == State::ShowingFallback; }
    // The browser view; null until the widget has been shown with an address to load.
    QWebEngineView* view() const { return view_; }

signals:
    // The real page (fallback false) or the fallback page (true) has finished loading.
    void pageReady(bool fallback);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class State { Idle, LoadingPage, ShowingPage, LoadingFallback, ShowingFallback };

    void startWhenIdle();
    void start();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void showFallback();
    QString fallbackHtml() const;

    QWebEngineView* view_ = nullptr;
    QUrl pendingUrl_;
    QUrl triedUrl_;
    std::function<QString()> makeFallbackHtml_;
    State state_ = State::Idle;
};

} // namespace platform
