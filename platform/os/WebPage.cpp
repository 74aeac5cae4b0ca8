#include "platform/os/WebPage.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

bool isHttpError(const QWebEngineLoadingInfo& info) {
    return info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
           info.errorCode() >= 400;
}

} // namespace

WebPage::WebPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebPage::~WebPage() = default;

void WebPage::navigateWhenShown(const QUrl& url) {
    pendingUrl_ = url;
    if (isVisible())
        startWhenIdle();
}

void WebPage::setFallbackHtml(std::function<QString()> makeHtml) {
    makeFallbackHtml_ = std::move(makeHtml);
}

void WebPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!pendingUrl_.isEmpty())
        startWhenIdle();
}

// Queued, so the window finishes showing (and paints) before the browser starts up.
void WebPage::startWhenIdle() {
    QTimer::singleShot(0, this, &WebPage::start);
}

void WebPage::start() {
    if (pendingUrl_.isEmpty())
        return;
    if (!view_) {
        view_ = new QWebEngineView(this);
        // A failed load shows nothing of the browser's own: its error page ("This site can't be
        // reached") would stand there until our page replaces it.
        view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        layout()->addWidget(view_);
        connect(view_->page(), &QWebEnginePage::loadingChanged, this, &WebPage::onLoadingChanged);
    }
    triedUrl_ = pendingUrl_;
    pendingUrl_.clear();
    state_ = State::LoadingPage;
    view_->load(triedUrl_);
}

void WebPage::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const auto status = info.status();
    if (status == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    switch (state_) {
    case State::LoadingPage:
        if (status == QWebEngineLoadingInfo::LoadFailedStatus || isHttpError(info)) {
            // Queued: the browser is still finishing the failed navigation.
            state_ = State::LoadingFallback;
            QTimer::singleShot(0, this, &WebPage::showFallback);
        } else if (status == QWebEngineLoadingInfo::LoadSucceededStatus) {
            state_ = State::ShowingPage;
            emit pageReady(false);
        }
        break;
    case State::LoadingFallback:
        // The failed page's own error page may still report; only our page counts.
        if (info.url().scheme() == u"data"_s || info.url().isEmpty() ||
            info.url() == QUrl(u"about:blank"_s)) {
            state_ = State::ShowingFallback;
            emit pageReady(true);
        }
        break;
    case State::Idle:
    case State::ShowingPage:
    case State::ShowingFallback:
        break; // the user's own navigation inside the page
    }
}

void WebPage::showFallback() {
    if (view_ && state_ == State::LoadingFallback)
        view_->setHtml(fallbackHtml());
}

QString WebPage::fallbackHtml() const {
    if (makeFallbackHtml_)
        return makeFallbackHtml_();
    return u"<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"></head><body>"
           "<p>网页暂时无法打开：%1</p></body></html>"_s.arg(
               triedUrl_.toDisplayString().toHtmlEscaped());
}

} // namespace platform
