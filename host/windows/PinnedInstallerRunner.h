/*
 * Joins a Qt path to the installer policy: both the signature question and the start go through
 * one private step that inspects the file and asks the policy for a plan, and only an allowed plan
 * reaches the system's spawn call. The system object is borrowed by reference and must outlive the
 * runner.
 */
#pragma once
// The host's installer runner on Windows: the Qt side of InstallerPolicy (the only Qt-facing
// file here). Starting checks the file again, since it may have changed after the first check.
#include "InstallerPolicy.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <string>

class PinnedInstallerRunner : public InstallerRunner {
public:
    PinnedInstallerRunner(quivo::win::InstallerSystem &system, std::string publisher,
                          std::function<void()> quit = [] { QCoreApplication::quit(); })
        : m_system(system), m_publisher(std::move(publisher)), m_quit(std::move(quit))
    {
    }

    bool verifySignature(const QString &path) override { return plan(path).allowed; }

    bool start(const QString &path) override
    {
        const quivo::win::LaunchPlan launch = plan(path);
        if (!launch.allowed)
            return false;
        std::string error;
        // The installer gets its own folder as working directory, made absolute so that it does
        // not depend on the host's current directory.
        const std::wstring folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath()).toStdWString();
        if (!m_system.spawn(launch.program, launch.commandLine, folder, error)) {
            qDebug().noquote() << QStringLiteral("Installer %1 could not be started: %2").arg(path, QString::fromStdString(error));
            return false;
        }
        return true;
    }

    void quitApplication() override { m_quit(); }

private:
    // Makes the path absolute once and uses that same string for inspection and plan, so both name
    // one file. A refusal is logged here; callers only look at allowed.
    quivo::win::LaunchPlan plan(const QString &path)
    {
        const std::wstring file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
        quivo::win::LaunchPlan launch =
            quivo::win::planInstallerStart(m_system.inspect(file), m_publisher, file, m_system.systemDirectory());
        if (!launch.allowed)
            qDebug().noquote() << QStringLiteral("Installer %1 refused: %2").arg(path, QString::fromStdString(launch.refusal));
        return launch;
    }

    quivo::win::InstallerSystem &m_system;
    std::string m_publisher;
    std::function<void()> m_quit;
};
