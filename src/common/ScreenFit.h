#pragma once

class QAbstractButton;
class QDialog;

// A dialog on a screen too small for it (a laptop at 200 % scaling shows 640 x 360 points):
// everything but the row of OK and Cancel goes into a scroll area, so that those buttons stay
// on the screen whatever the dialog holds. Nothing changes where the dialog fits.
namespace ScreenFit {

// `button` is one of the dialog's OK/Cancel buttons; the item of the dialog's top box layout
// that holds it stays outside the scroll area. Call once the dialog's controls are set up.
void keepButtonsOnScreen(QDialog* dialog, QAbstractButton* button);

} // namespace ScreenFit
