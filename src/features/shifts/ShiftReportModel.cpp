#include "ShiftReportModel.h"
#include "ZReportEscPos.h"
#include "ZReportPrinter.h"
#include "errors/AppException.h"
#include "print/RawPrinter.h"
#include "lists/DisplayRowsModel.h"
#include "platform/SaveFolder.h"
#include "providers/AuthProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "shell/Pages.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryFile>

ShiftReportModel::ShiftReportModel(QObject *parent)
    : ScreenModel(parent),
      m_rows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("section"), QStringLiteral("label"), QStringLiteral("value"),
                                   QStringLiteral("strong")},
                                  QStringLiteral("key"), this))
{
}

void ShiftReportModel::setAuth(AuthProvider *auth)
{
    m_auth = auth;
    rebuild();
}

void ShiftReportModel::setShift(const QVariantMap &shift)
{
    m_shift = shift;
    rebuild();
}

QString ShiftReportModel::shopName() const
{
    const QJsonObject user = m_auth && m_auth->user() ? *m_auth->user() : QJsonObject();
    return user.value(QLatin1String("shopLegalName")).toString().trimmed();
}

void ShiftReportModel::rebuild()
{
    const auto record = ShiftRecord::fromJson(QJsonObject::fromVariantMap(m_shift));
    m_report = record ? ZReport::of(*record, shopName()) : ZReport{};
    QList<QVariantMap> rows;
    for (int s = 0; s < m_report.sections.size(); ++s) {
        const ZReport::Section &section = m_report.sections[s];
        rows << QVariantMap{{QStringLiteral("key"), QStringLiteral("%1").arg(s)}, {QStringLiteral("section"), true},
                            {QStringLiteral("label"), section.title}, {QStringLiteral("value"), QString()}, {QStringLiteral("strong"), true}};
        for (int r = 0; r < section.rows.size(); ++r)
            rows << QVariantMap{{QStringLiteral("key"), QStringLiteral("%1.%2").arg(s).arg(r)}, {QStringLiteral("section"), false},
                                {QStringLiteral("label"), section.rows[r].label}, {QStringLiteral("value"), section.rows[r].value},
                                {QStringLiteral("strong"), section.rows[r].strong}};
    }
    m_rows->setRows(rows);
    emit changed();
}

bool ShiftReportModel::canClose() const
{
    const auto record = ShiftRecord::fromJson(QJsonObject::fromVariantMap(m_shift));
    if (!record || !record->open || record->pending || !m_auth || !m_auth->userId())
        return false;
    return m_auth->isAdmin() || record->userId == *m_auth->userId();
}

void ShiftReportModel::closeShift()
{
    if (canClose() && m_navigator)
        m_navigator->replace(Page::Shift, {{QStringLiteral("closing"), m_shift}});
}

void ShiftReportModel::printed(const QString &error)
{
    m_printing = false;
    emit changed();
    if (m_messages)
        m_messages->show(error.isEmpty() ? QStringLiteral("Z report printed") : QStringLiteral("Error: ") + error,
                         error.isEmpty() ? MessageBar::Kind::Success : MessageBar::Kind::Error);
}

void ShiftReportModel::print()
{
    if (m_printing || m_report.sections.isEmpty())
        return;
    if (m_direct) {
        printDirect();
        return;
    }
    m_printing = true;
    emit changed();
    m_printer = new ZReportPrinter(ZReportPrinter::Settings::fromPreferences(m_prefs), this);
    connect(m_printer, &ZReportPrinter::finished, this, [this](const QString &error) {
        printed(error);
        m_printer->deleteLater();
    });
    connect(m_printer, &ZReportPrinter::cancelled, this, [this] {
        m_printing = false;
        emit changed();
        m_printer->deleteLater();
    });
    m_printer->printReport(m_report);
}

QCoro::Task<void> ShiftReportModel::printDirect()
{
    if (m_printing || !m_direct)
        co_return;
    m_printing = true;
    emit changed();
    const QPointer<ShiftReportModel> self(this);
    const std::shared_ptr<RawPrinter> printer = m_direct;
    QString error;
    try {
        co_await printer->send(ZReportEscPos::render(m_report, printer->settings().format()), m_report.title);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (self)
        printed(error);
}

QString ShiftReportModel::savePdf()
{
    if (m_report.sections.isEmpty())
        return {};
    const QString folder = documentsFolder();
    // Rendered beside the target first: the saved file appears whole or not at all.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/quivo-zreport-XXXXXX.pdf"));
    QString error;
    std::optional<QString> path;
    if (folder.isEmpty()) {
        error = QStringLiteral("No documents folder");
    } else if (!temp.open()) {
        error = temp.errorString();
    } else {
        temp.close();
        const auto paper = ZReportPrinter::Settings::fromPreferences(m_prefs).paper;
        error = ZReportPrinter::printToPdf(m_report, paper, temp.fileName());
        if (error.isEmpty()) {
            QFile file(temp.fileName());
            file.open(QIODevice::ReadOnly);
            const auto record = ShiftRecord::fromJson(QJsonObject::fromVariantMap(m_shift));
            const QString day = record ? record->openedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
            path = SaveFolder::save(folder, QStringLiteral("%1 Till %2 %3").arg(m_report.title.section(QLatin1Char(' '), 0, 1),
                                                                                record ? record->till : QString(), day),
                                    QStringLiteral(".pdf"), file.readAll(), &error);
        }
    }
    if (m_messages)
        m_messages->show(path ? QStringLiteral("Saved %1").arg(*path) : QStringLiteral("Error: ") + error,
                         path ? MessageBar::Kind::Success : MessageBar::Kind::Error);
    return path.value_or(QString());
}
