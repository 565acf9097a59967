#include "app/notes/GrammarNotesModel.h"

#include "app/notes/GrammarNotesText.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"

#include <QPointer>

namespace vantrop {

namespace {

constexpr int statsDays = 30;
constexpr int pointsPageSize = 200;
constexpr int recordsPageSize = 50;
QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

QString errorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        return apiError.message();
    } catch (...) {
        return L::errorText(std::nullopt);
    }
}

} // namespace

GrammarNotesModel::GrammarNotesModel(GrammarNotesSource& source, std::function<bool()> isSignedIn,
                                     std::function<void()> signIn, QObject* parent)
    : QObject(parent), m_source(source), m_isSignedIn(std::move(isSignedIn)), m_signIn(std::move(signIn)),
      m_pageView(new GrammarNotesPageView(*this))
{
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeTime);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.reset();
        Q_EMIT noticeChanged();
    });
    QPointer<GrammarNotesModel> self(this);
    // Every text is derived in the interface language: a change of language changes them all.
    m_languageSubscription = L::changes().subscribe([self](const QString&) {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (!self)
                    return;
                self->m_pageView->changed();
                Q_EMIT self->statsChanged();
                Q_EMIT self->deleteStateChanged();
            },
            Qt::QueuedConnection);
    });
}

GrammarNotesModel::~GrammarNotesModel()
{
    L::changes().unsubscribe(m_languageSubscription);
}

void GrammarNotesModel::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void GrammarNotesModel::setNoticeTime(std::chrono::milliseconds time)
{
    m_noticeTimer.setInterval(time);
}

int GrammarNotesModel::startRequest()
{
    ++m_seq;
    if (m_confirmingDelete) {
        m_confirmingDelete.reset();
        Q_EMIT deleteStateChanged();
    }
    ++m_pageId;
    Q_EMIT pageIdChanged();
    return m_seq;
}

void GrammarNotesModel::setPage(Page page)
{
    if (std::holds_alternative<Loading>(page) && !std::holds_alternative<Loading>(m_page))
        m_beforeLoading = m_page;
    else if (!std::holds_alternative<Loading>(page))
        m_beforeLoading.reset();
    if (m_page == page)
        return;
    m_page = std::move(page);
    m_pageView->changed();
}

void GrammarNotesModel::setStats(std::optional<WritingStats> stats)
{
    if (m_stats == stats)
        return;
    m_stats = std::move(stats);
    Q_EMIT statsChanged();
}

void GrammarNotesModel::setDeleting(bool deleting)
{
    if (m_deleting == deleting)
        return;
    m_deleting = deleting;
    Q_EMIT deleteStateChanged();
}

std::optional<GrammarNotesModel::Page> GrammarNotesModel::failurePage(std::exception_ptr error, bool retry)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return std::nullopt;
    } catch (const NeedLoginError&) {
        return SignedOut{};
    } catch (...) {
        return Failed{errorMessage(error), retry};
    }
}

void GrammarNotesModel::finish(int seq, std::optional<Page> page)
{
    if (seq != m_seq)
        return;
    if (page) {
        setPage(std::move(*page));
        return;
    }
    // Cancelled: the spinner would stay for good; put back what was shown before it.
    if (std::holds_alternative<Loading>(m_page) && m_beforeLoading)
        setPage(*std::exchange(m_beforeLoading, std::nullopt));
}

QCoro::Task<std::optional<WritingStats>> GrammarNotesModel::statsOrNone()
{
    try {
        co_return co_await m_source.stats(statsDays);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> GrammarNotesModel::load()
{
    QPointer<GrammarNotesModel> self(this);
    const int seq = startRequest();
    if (!m_isSignedIn()) {
        setPage(SignedOut{});
        setStats(std::nullopt);
        co_return;
    }
    setPage(Loading{});
    QCoro::Task<std::optional<WritingStats>> stats = statsOrNone();
    std::optional<Page> page;
    try {
        if (m_tab == Tab::records) {
            Paged<WritingRecordSummary> reply = co_await m_source.records(1, recordsPageSize);
            page = Page(std::move(reply.items));
        } else {
            Paged<GrammarPointSummary> reply = co_await m_source.points(std::nullopt, 1, pointsPageSize);
            page = Page(std::move(reply.items));
        }
    } catch (...) {
        page = failurePage(std::current_exception(), true);
    }
    if (!self)
        co_return;
    const bool cancelled = !page;
    finish(seq, std::move(page));
    if (cancelled)
        co_return; // a cancelled load changes nothing
    std::optional<WritingStats> fresh = co_await stats;
    if (self && seq == m_seq && fresh)
        setStats(std::move(fresh));
}

QCoro::Task<> GrammarNotesModel::openDetail(QUuid id, DetailKind kind)
{
    QPointer<GrammarNotesModel> self(this);
    const int seq = startRequest();
    setPage(Loading{});
    std::optional<Page> page;
    try {
        if (kind == DetailKind::point) {
            GrammarPointDetail detail = co_await m_source.point(id);
            page = Page(std::move(detail));
        } else {
            JSONValue json = co_await m_source.record(id);
            page = Page(Record{id, std::move(json)});
        }
    } catch (...) {
        page = failurePage(std::current_exception(), false);
    }
    if (self)
        finish(seq, std::move(page));
}

QCoro::Task<> GrammarNotesModel::openPoint(QUuid id)
{
    return openDetail(id, DetailKind::point);
}

QCoro::Task<> GrammarNotesModel::openRecord(QUuid id)
{
    return openDetail(id, DetailKind::record);
}

QCoro::Task<> GrammarNotesModel::requestDelete()
{
    QPointer<GrammarNotesModel> self(this);
    std::optional<QUuid> target;
    DetailKind kind = DetailKind::point;
    if (const auto* detail = std::get_if<GrammarPointDetail>(&m_page)) {
        target = detail->point.id;
    } else if (const auto* record = std::get_if<Record>(&m_page)) {
        target = record->id;
        kind = DetailKind::record;
    }
    if (!target || m_deleting)
        co_return;
    if (m_confirmingDelete != target) {
        m_confirmingDelete = target;
        Q_EMIT deleteStateChanged();
        co_return;
    }
    setDeleting(true);
    std::exception_ptr failure;
    try {
        if (kind == DetailKind::point)
            co_await m_source.deletePoint(*target);
        else
            co_await m_source.deleteRecord(*target);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        showNotice(localized("snack.deleted"));
        co_await load();
        if (self)
            setDeleting(false);
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const NeedLoginError&) {
        startRequest();
        setPage(SignedOut{});
    } catch (...) {
        showNotice(localized("snack.deleteFailed", {{QStringLiteral("error"), errorMessage(failure)}}));
    }
    setDeleting(false);
}

void GrammarNotesModel::showNotice(const QString& text)
{
    m_notice = text;
    Q_EMIT noticeChanged();
    m_noticeTimer.start();
}

QString GrammarNotesModel::tab() const
{
    return m_tab == Tab::records ? QStringLiteral("records") : QStringLiteral("points");
}

QString GrammarNotesModel::statsLine() const
{
    return notes::statsLine(m_stats).value_or(QString());
}

bool GrammarNotesModel::confirmingDelete() const
{
    if (!m_confirmingDelete)
        return false;
    if (const auto* detail = std::get_if<GrammarPointDetail>(&m_page))
        return detail->point.id == *m_confirmingDelete;
    if (const auto* record = std::get_if<Record>(&m_page))
        return record->id == *m_confirmingDelete;
    return false;
}

QString GrammarNotesModel::deleteText() const
{
    if (confirmingDelete())
        return localized("notes.confirmDelete");
    if (std::holds_alternative<GrammarPointDetail>(m_page))
        return localized("notes.point.delete");
    if (std::holds_alternative<Record>(m_page))
        return localized("notes.record.delete");
    return {};
}

void GrammarNotesModel::selectTab(const QString& tab)
{
    if (tab == QLatin1String("records"))
        setTab(Tab::records);
    else if (tab == QLatin1String("points"))
        setTab(Tab::points);
    else
        return;
    spawnOnMain(load());
}

void GrammarNotesModel::reload()
{
    spawnOnMain(load());
}

void GrammarNotesModel::open(const QString& id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return;
    if (std::holds_alternative<QList<GrammarPointSummary>>(m_page))
        spawnOnMain(openPoint(uuid));
    else
        spawnOnMain(openRecord(uuid));
}

void GrammarNotesModel::remove()
{
    spawnOnMain(requestDelete());
}

void GrammarNotesModel::back()
{
    spawnOnMain(load());
}

void GrammarNotesModel::signIn()
{
    if (m_signIn)
        m_signIn();
}

} // namespace vantrop
