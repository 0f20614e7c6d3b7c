// Message boxes of the start-up sequence. Texts are UTF-8. Without a window system the
// box is written to standard error; a window back end may install its own presenter.
#pragma once

#include <functional>
#include <string>

namespace velmora::platform {

enum class MessageBoxIcon { None, Error };

using MessageBoxPresenter =
    std::function<void(const std::string& caption, const std::string& text, MessageBoxIcon icon)>;

// Shows the box and returns when it is dismissed (at once on standard error).
void showMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon);

// Replaces the presenter; an empty function restores standard error.
void setMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace velmora::platform
