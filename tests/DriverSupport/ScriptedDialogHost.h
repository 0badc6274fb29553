#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"

namespace Orvel {
namespace DriverSupport {
namespace Test {

// A front end that plays a script instead of a user: each dialog it runs
// takes the next step of the script (after the form's initialisation), and
// a dialog the step leaves open is cancelled. Boxes are recorded; typed
// paths and confirmations are answered from queues (cancelled when empty).
class ScriptedDialogHost : public DSDialogHost
{
public:
    typedef std::function<void(DSDialogForm&)> Step;

    int32_t RunModal(DSDialogForm& form) override
    {
        m_titles.push_back(form.GetTitle().ToUtf8String());
        form.Command(DS_ID_INITIALIZE, 0);
        m_titles.back() = form.GetTitle().ToUtf8String();
        if (!form.IsEnded() && !m_steps.empty())
        {
            Step step = m_steps.front();
            m_steps.pop_front();
            step(form);
        }
        if (!form.IsEnded())
        {
            form.EndDialog(DS_END_CANCEL);
        }
        return form.GetEndCode();
    }

    void Refresh(DSDialogForm&) override { ++m_refreshes; }

    void ShowMessage(const Support::orvel_wstring& caption, const Support::orvel_wstring& text) override
    {
        m_messages.emplace_back(caption.ToUtf8String(), text.ToUtf8String());
    }

    bool Confirm(const Support::orvel_wstring&, const Support::orvel_wstring& text) override
    {
        m_questions.push_back(text.ToUtf8String());
        if (m_confirmations.empty())
        {
            return false;
        }
        const bool answer = m_confirmations.front();
        m_confirmations.pop_front();
        return answer;
    }

    bool AskPath(const Support::orvel_wstring&, Support::orvel_wstring& path) override
    {
        m_proposedPaths.push_back(path.ToUtf8String());
        if (m_paths.empty())
        {
            return false;
        }
        path = Support::orvel_wstring::FromUtf8(m_paths.front());
        m_paths.pop_front();
        return true;
    }

    void GetScreenSize(int32_t& width, int32_t& height) override
    {
        width = m_width;
        height = m_height;
    }

    std::deque<Step> m_steps;
    std::deque<std::string> m_paths;
    std::deque<bool> m_confirmations;
    std::vector<std::pair<std::string, std::string>> m_messages;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_proposedPaths;
    std::vector<std::string> m_titles;
    int32_t m_refreshes = 0;
    int32_t m_width = 80;
    int32_t m_height = 24;
};

} // namespace Test
} // namespace DriverSupport
} // namespace Orvel
