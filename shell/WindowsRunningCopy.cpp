#include "shell/CardInput.h"
#include "shell/CommandWindow.h"
#include "shell/RunningCopy.h"

#include <windows.h>

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <variant>

namespace
{

// A copy that has just started makes its window once it has read its
// cards, which on a large card file and a slow disk takes a while; a copy
// busy in a dialog answers once the user is done with it.
constexpr std::chrono::seconds CopyComesUpWithin{20};
constexpr std::chrono::milliseconds LookAgainAfter{50};
constexpr std::chrono::seconds CopyAnswersWithin{60};

// The running copy reached through its hidden window.
class WindowsRunningCopy final : public RunningCopy
{
public:
    std::optional<QString> send(Command command) override
    {
        const Reply reply = hand(CommandWindow::RunCommand, ActionName(command).toUtf8());
        if (const QString* failure = std::get_if<QString>(&reply))
            return *failure;
        if (std::get<CommandWindow::Answer>(reply) != CommandWindow::Done)
            return QStringLiteral("The running copy does not know the command.");
        return std::nullopt;
    }
    std::optional<QString> add(const QString& id, const QStringList& lines) override
    {
        const Reply reply = hand(CommandWindow::AddCard, CommandWindow::CardMessage(id, lines));
        if (const QString* failure = std::get_if<QString>(&reply))
            return *failure;
        switch (std::get<CommandWindow::Answer>(reply)) {
        case CommandWindow::Done:
            return std::nullopt;
        case CommandWindow::Refused: {
            // The running copy checks as this start does; its words are these.
            const std::variant<NewCard, QString> card = CheckedCard(id, lines);
            if (const QString* refusal = std::get_if<QString>(&card))
                return *refusal;
            return QStringLiteral("The running copy refused the card.");
        }
        case CommandWindow::NotWritten:
            return QStringLiteral("The running copy could not write the card to its file.");
        default:
            return QStringLiteral("The running copy does not take cards.");
        }
    }

private:
    // The window's answer, or the words of the failure to reach it.
    using Reply = std::variant<CommandWindow::Answer, QString>;

    static Reply hand(CommandWindow::Kind kind, const QByteArray& data)
    {
        const std::wstring className = CommandWindow::ClassName();
        const QDeadlineTimer deadline(CopyComesUpWithin);
        HWND window = nullptr;
        while ((window = ::FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr)) ==
               nullptr) {
            if (deadline.hasExpired())
                return QStringLiteral("The running copy does not answer.");
            QThread::msleep(static_cast<unsigned long>(LookAgainAfter.count()));
        }
        // The running copy may bring its window to the front only when the
        // start the user asked for lets it.
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        ::AllowSetForegroundWindow(process);
        COPYDATASTRUCT message{kind, static_cast<DWORD>(data.size()),
                               const_cast<char*>(data.constData())};
        DWORD_PTR answer = 0;
        if (::SendMessageTimeoutW(
                window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message), SMTO_ABORTIFHUNG,
                static_cast<UINT>(std::chrono::milliseconds(CopyAnswersWithin).count()),
                &answer) == 0)
            return QStringLiteral("The running copy does not answer (error %1).")
                .arg(::GetLastError());
        return static_cast<CommandWindow::Answer>(answer);
    }
};

} // namespace

std::unique_ptr<RunningCopy> ReachRunningCopy()
{
    return std::make_unique<WindowsRunningCopy>();
}
