#pragma once
// What an edit box reports to its delegate, in this order for one session: began when its keyboard
// opens, text changed after each change typed, ended when the keyboard closes, then return when it
// was closed by the return key. The delegate is not owned by the edit box. Main thread only.
#include <string>

namespace engine::ui {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

}  // namespace engine::ui
