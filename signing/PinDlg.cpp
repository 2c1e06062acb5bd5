/*
 * The PIN dialog: it focuses its edit box, caps the PIN at 8 characters and wipes that text on
 * destruction.
 */
#include "signing/PinDlg.h"

#include "platform/secret/wipe.h"
#include "signing/resources.h"

CPinDlg::CPinDlg(CWnd* parent) : CDialog(*signing_resources::FindDialog(signing_resources::IDD_PIN), parent) {}

CPinDlg::~CPinDlg() { secret::Wipe(m_pin); }

void CPinDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, signing_resources::IDC_PIN_EDIT, m_pinEdit);
    DDX_Text(pDX, signing_resources::IDC_PIN_EDIT, m_pin);
    // Rejects more than kMaxPinLength (8) characters when the data is saved.
    DDV_MaxChars(pDX, m_pin, kMaxPinLength);
}

BOOL CPinDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pinEdit.SetFocus();
    // FALSE keeps the framework from moving the focus set above.
    return FALSE;  // the focus is set
}

void CPinDlg::OnOK() {
    m_pinEdit.GetWindowText(m_pin);
    CDialog::OnOK();
}

void CPinDlg::OnCancel() { CDialog::OnCancel(); }
