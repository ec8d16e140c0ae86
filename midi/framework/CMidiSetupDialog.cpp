/*
 * Shows the MIDI setup dialog, which fills each port row's device and device-ID combo boxes from
 * CVeyMidiSetup and the script's input and output lists, and writes the user's choices back on OK.
 * Stored device names and shown captions are translated both ways. The no-device name becomes the
 * no-device caption, and the unconnected suffix becomes the localized caption. Order matters:
 * devices are opened before the lists are filled, so the names reflect what is present. On OK, all
 * devices are closed, the chosen ones attached, the IDs stored, and then the devices are reopened
 * before the settings are saved.
 */
#include "midi/framework/CMidiSetupDialog.h"

#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiDeviceFactory.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiSetup.h"
#include "platform/Controls.h"

#include <algorithm>

namespace
{
// Highest ID a data byte can carry; caps a row's highest ID.
constexpr int32_t kHighestDataByte = 0x7F;

// Null when the template has no such control; the cast assumes the control is a combo box.
CComboBox* Combo(const CWnd& dialog, UINT id) { return static_cast<CComboBox*>(dialog.GetDlgItem(id)); }

void FillChoices(CComboBox* combo, const std::vector<std::string>& choices, const std::string& shown)
{
    if (!combo)
        return;
    // Clears earlier items, so refilling never duplicates entries.
    combo->SendMessage(CB_RESETCONTENT);
    for (const std::string& choice : choices)
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
    // FindStringExact gives -1 when `shown` is not listed; widening through intptr_t keeps it -1,
    // so the combo box shows no selection.
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(combo->FindStringExact(-1, shown.c_str()))));
}
}

CMidiSetupDialog::CMidiSetupDialog(const CMidiSetupDialogSettings& settings, CWnd* parent)
    : CDialog(settings.templateId, parent), m_settings(settings)
{
}

// Clamps the range to 0..7Fh and shows each ID 1-based. Example: lowest -1 and highest 10h give
// "1" through "17". If lowest is above highest, the list is empty.
std::vector<std::string> CMidiSetupDialog::DeviceIdChoices(const CMidiSetupDialogSettings::CPortRow& row)
{
    std::vector<std::string> choices;
    const int32_t lowest = std::max(row.lowestDeviceId, 0);
    const int32_t highest = std::min(row.highestDeviceId, kHighestDataByte);
    for (int32_t id = lowest; id <= highest; ++id)
        choices.push_back(std::to_string(id + 1));
    return choices;
}

void CMidiSetupDialog::FillDeviceIds(const CMidiSetupDialogSettings::CPortRow& row, uint8_t deviceId)
{
    // Selects the current ID shown 1-based (10h shows as "17"); an ID outside the row's range
    // leaves nothing selected.
    FillChoices(Combo(*this, row.deviceIdComboId), DeviceIdChoices(row), std::to_string(deviceId + 1));
}

void CMidiSetupDialog::DisableRow(const CMidiSetupDialogSettings::CPortRow& row)
{
    // Controls the template lacks are skipped.
    for (UINT id : {row.deviceComboId, row.deviceIdComboId})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
}

bool CMidiSetupDialog::ReadDeviceId(const CMidiSetupDialogSettings::CPortRow& row, uint8_t& deviceId) const
{
    const CWnd* combo = GetDlgItem(row.deviceIdComboId);
    // False when the combo box is missing or its text is not an ID within the row's range; the
    // caller then keeps the port's ID.
    return combo && CVeyMidiSetup::ParseShownDeviceId(combo->GetWindowText(), row.lowestDeviceId,
                                                      row.highestDeviceId, deviceId);
}

namespace
{
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ReplaceSuffix(const std::string& text, const std::string& suffix, const std::string& replacement)
{
    // Assumes `text` ends with `suffix` (callers check EndsWith first).
    return text.substr(0, text.size() - suffix.size()) + replacement;
}
}

std::string CMidiSetupDialog::Shown(const std::string& name) const
{
    if (name == kVeyMidiNoDevice)
        return m_settings.noDeviceCaption;
    // A missing device keeps its name, with the stored suffix swapped for the localized caption.
    if (EndsWith(name, kVeyMidiUnconnected))
        return ReplaceSuffix(name, kVeyMidiUnconnected, m_settings.unconnectedCaption);
    return name;
}

std::vector<std::string> CMidiSetupDialog::Shown(std::vector<std::string> choices) const
{
    for (std::string& choice : choices)
        choice = Shown(choice);
    return choices;
}

std::string CMidiSetupDialog::ChosenDevice(UINT comboId) const
{
    const CWnd* combo = GetDlgItem(comboId);
    // A missing control reads as empty text.
    const std::string text = combo ? combo->GetWindowText() : std::string();
    if (text == m_settings.noDeviceCaption)
        return kVeyMidiNoDevice;
    // An empty caption would match every text, so every name would gain the stored suffix.
    if (!m_settings.unconnectedCaption.empty() && EndsWith(text, m_settings.unconnectedCaption))
        return ReplaceSuffix(text, m_settings.unconnectedCaption, kVeyMidiUnconnected);
    return text;
}

BOOL CMidiSetupDialog::OnInitDialog()
{
    CVeyMidiSetup& setup = CVeyMidiSetup::GetInstance();
    // Open first, so that the shown names say which devices are really there.
    setup.OpenAllDevices();
    SetDlgItemText(m_settings.groupBoxId, m_settings.groupBoxCaption.c_str());

    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    for (size_t k = 0; k < m_settings.inputRows.size(); ++k)
    {
        const auto& row = m_settings.inputRows[k];
        // Rows beyond the script's ports cannot name a port, so both of their combo boxes are
        // disabled.
        if (k >= inputs.size())
        {
            DisableRow(row);
            continue;
        }
        FillChoices(Combo(*this, row.deviceComboId), Shown(setup.GetInputChoices(inputs[k])),
                    Shown(CVeyMidiSetup::GetShownName(inputs[k])));
        FillDeviceIds(row, inputs[k].GetDeviceId());
    }
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    for (size_t k = 0; k < m_settings.outputRows.size(); ++k)
    {
        const auto& row = m_settings.outputRows[k];
        if (k >= outputs.size())
        {
            DisableRow(row);
            continue;
        }
        FillChoices(Combo(*this, row.deviceComboId), Shown(setup.GetOutputChoices(outputs[k])),
                    Shown(CVeyMidiSetup::GetShownName(outputs[k])));
        FillDeviceIds(row, outputs[k].GetDeviceId());
    }
    // -1 means the settings name no such check box.
    if (m_settings.localOnId != -1)
        if (CWnd* localOn = GetDlgItem(static_cast<UINT>(m_settings.localOnId)))
            localOn->ShowWindow(SW_HIDE);
    return CDialog::OnInitDialog();
}

void CMidiSetupDialog::OnOK()
{
    // The dialog ends here, but its controls stay readable until the handler returns.
    CDialog::OnOK();
    CVeyMidiSetup& setup = CVeyMidiSetup::GetInstance();
    setup.CloseAllDevices();
    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    // Stops at whichever is shorter, the rows or the script's ports, matching the rows disabled in
    // OnInitDialog.
    for (size_t k = 0; k < m_settings.inputRows.size() && k < inputs.size(); ++k)
    {
        const auto& row = m_settings.inputRows[k];
        // A row without a device combo box keeps its current attachment.
        if (GetDlgItem(row.deviceComboId))
            setup.AttachInput(inputs[k], ChosenDevice(row.deviceComboId));
        // A text that is no ID of the row (nothing chosen) leaves the port's ID as it was.
        uint8_t deviceId = inputs[k].GetDeviceId();
        if (ReadDeviceId(row, deviceId))
            inputs[k].SetDeviceId(deviceId);
    }
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    for (size_t k = 0; k < m_settings.outputRows.size() && k < outputs.size(); ++k)
    {
        const auto& row = m_settings.outputRows[k];
        if (GetDlgItem(row.deviceComboId))
            setup.AttachOutput(outputs[k], ChosenDevice(row.deviceComboId));
        uint8_t deviceId = outputs[k].GetDeviceId();
        if (ReadDeviceId(row, deviceId))
            outputs[k].SetDeviceId(deviceId);
    }
    setup.OpenAllDevices();
    // Saved after reopening, so the saved choices are the ones just attached.
    setup.Save();
}
