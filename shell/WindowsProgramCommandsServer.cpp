/*
 * Receives the requests of later starts through a message-only window. Receive finds the
 * ProgramCommands in the window's user data, and Carry decodes the message and has them act on it.
 * The Answer goes back as the message's result, so the sender waits until the work is done.
 */
#include "platform/io/InOutError.h"
#include "shell/CardInput.h"
#include "shell/CommandWindow.h"
#include "shell/ProgramCommands.h"
#include "shell/ProgramCommandsServer.h"

#include <windows.h>

#include <iostream>

namespace
{

CommandWindow::Answer Carry(ProgramCommands& commands, const COPYDATASTRUCT& message)
{
    // cbData gives the length, so the bytes need no closing zero.
    const QByteArray data(static_cast<const char*>(message.lpData),
                          static_cast<qsizetype>(message.cbData));
    switch (message.dwData) {
    case CommandWindow::RunCommand: {
        const std::optional<Command> command = CommandForAction(QString::fromUtf8(data));
        if (!command)
            return CommandWindow::UnknownCommand;
        commands.run(*command);
        return CommandWindow::Done;
    }
    case CommandWindow::AddCard: {
        const CommandWindow::HandedCard input = CommandWindow::CardOfMessage(data);
        // Checked on this side too, so commands.add gets a NewCard whichever program sent the
        // message.
        const std::variant<NewCard, QString> card = CheckedCard(input.id, input.lines);
        if (!std::holds_alternative<NewCard>(card))
            return CommandWindow::Refused;
        // Caught here, because an exception must not pass out of a window procedure into Windows.
        try {
            commands.add(std::get<NewCard>(card));
        } catch (const InOutError& error) {
            std::cerr << "tindalor: a card from a later start was not written: " << error.what()
                      << '\n';
            return CommandWindow::NotWritten;
        }
        return CommandWindow::Done;
    }
    default:
        return CommandWindow::UnknownCommand;
    }
}

LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creating the window already sends messages, before the user data is set. They end here, and
    // creation needs the default answers to them.
    if (message != WM_COPYDATA)
        return ::DefWindowProcW(window, message, wParam, lParam);
    auto* commands = reinterpret_cast<ProgramCommands*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return Carry(*commands, *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
}

// A message-only window: never shown, not among the top-level windows, and
// found by its class alone. Qt's event loop dispatches its messages.
class ServerWindow final : public ProgramCommandsServer
{
public:
    // The window holds only the address of commands, so commands must outlive this object.
    explicit ServerWindow(ProgramCommands& commands) : className_(CommandWindow::ClassName())
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Receive;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className_.c_str();
        // If registering fails, no window is made and window_ stays null, so the one test below
        // covers both failures.
        if (::RegisterClassW(&windowClass) != 0)
            window_ = ::CreateWindowExW(0, className_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, windowClass.hInstance, nullptr);
        if (window_ == nullptr) {
            std::cerr << "tindalor: cannot make the window later starts reach (error "
                      << ::GetLastError() << "); their options will not reach this copy\n";
            // The object lives on without a window, and the program runs as usual.
            return;
        }
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&commands));
    }
    ~ServerWindow() override
    {
        // The window goes first, since a class cannot be unregistered while a window of it exists.
        if (window_ != nullptr)
            ::DestroyWindow(window_);
        ::UnregisterClassW(className_.c_str(), ::GetModuleHandleW(nullptr));
    }
    // A copy would destroy the same window a second time.
    ServerWindow(const ServerWindow&) = delete;
    ServerWindow& operator=(const ServerWindow&) = delete;

private:
    std::wstring className_;
    HWND window_ = nullptr;
};

} // namespace

std::unique_ptr<ProgramCommandsServer> ServeProgramCommands(ProgramCommands& commands)
{
    return std::make_unique<ServerWindow>(commands);
}
