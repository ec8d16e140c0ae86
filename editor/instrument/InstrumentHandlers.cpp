/*
 * Builds the instrument's value-change handlers from model paths. They are a tone synchronizer, a
 * range clipper over four tones, and a handler that asks for the reserved patches again. The file
 * also converts the navigation state between edit modes. Each handler looks its values up by path
 * in the buffer manager when it is constructed.
 */
#include "editor/instrument/InstrumentHandlers.h"

#include "midi/framework/CVeyFunctorRegistry.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyValue.h"

#include <string>

// CToneSynchronizer

CToneSynchronizer::CToneSynchronizer()
{
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    m_selection = buffers.FindValueOrNull("vs.control.patchToneStateValue");
    // The synchronizer gets whichever tone structs exist; m_handlers owns it after release.
    auto synchronizer = std::make_unique<CVeyBufferSynchronizer>(m_selection);
    for (int tone = 0; tone < 4; ++tone)
        if (CVeyStruct* s = buffers.FindStructOrNull("fm.pat.tone[" + std::to_string(tone) + "]"))
            synchronizer->AddStruct(s);
    m_handlers.Append(synchronizer.release());
}

bool CToneSynchronizer::OnValuesChanged(const CVeyValueList& values)
{
    if (!m_selection)
        return false;
    const int32_t selection = m_selection->GetNumber();
    // A single bit set means one tone is selected and there is nothing to copy; 0 or several bits
    // go on to the synchronizer.
    if (selection == 1 || selection == 2 || selection == 4 || selection == 8)
        return false;
    return m_handlers.OnValuesChanged(values);
}

// CFadeRangeClipper

CFadeRangeClipper::CFadeRangeClipper()
{
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    for (int tone = 0; tone < 4; ++tone)
        for (const char* range : {"Keyboard", "Velocity"})
        {
            const std::string index = "[" + std::to_string(tone) + "]";
            // For tone 1 the pair is fm.pat.tmt.tmtKeyboardRangeLower[1] and
            // fm.pat.tmt.tmtKeyboardRangeUpper[1]; it is added only when both exist.
            CVeyValue* lower = buffers.FindValueOrNull(std::string("fm.pat.tmt.tmt") + range + "RangeLower" + index);
            CVeyValue* upper = buffers.FindValueOrNull(std::string("fm.pat.tmt.tmt") + range + "RangeUpper" + index);
            if (lower && upper)
                AddPair(lower, upper);
        }
}

// CEntityNameHandler

CEntityNameHandler::CEntityNameHandler()
    : m_selectPanel(CVeyBufferManager::GetInstance().FindValueOrNull("vs.control.selectPanelSw"))
{
}

bool CEntityNameHandler::OnSetValues(const CVeyValueNumbers& changes)
{
    for (const auto& [value, number] : changes)
        if (value && value == m_selectPanel && value->GetNumber() == 2 && number == 0)
            CVeyFunctorRegistry::GetInstance().Invoke("ReadReservedPatches", "", 0);
    return false;
}

// CNavigationStateManager

int32_t CNavigationStateManager::Convert(int32_t oldMode, int32_t state, int32_t newMode)
{
    if (oldMode < 0 || oldMode > 1 || newMode < 0 || newMode > 1 || state < 0 || state >= kStateCount)
        return state;
    if (oldMode == 0 && newMode == 1)
    {
        // Mode 0 to 1 moves states 6..9 up by 7 (8 becomes 15) and sends 4, 5 and 10..12 to 13;
        // mode 1 to 0 takes 13..16 back to 6..9.
        if (state >= 6 && state <= 9)
            return state + 7;
        if (state == 4 || state == 5 || (state >= 10 && state <= 12))
            return 13;
    }
    if (oldMode == 1 && newMode == 0 && state >= 13)
        return state - 7;
    return state;
}

void CNavigationStateManager::Navigate(int32_t oldMode, int32_t newMode)
{
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    CVeyValue* state = buffers.FindValueOrNull("vs.navigation.patpat.state");
    if (!state)
        return;
    // Set directly and only marked changed, so the views update.
    state->SetNumber(Convert(oldMode, state->GetNumber(), newMode));
    buffers.MarkChanged(state);
}
