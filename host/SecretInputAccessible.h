#pragma once

namespace parlevo::host {

// Screen readers get their own view of password fields. Qt Quick 6.4 blanks
// the accessible name of a text input once it marks it as a password edit,
// so the field is announced unnamed, and it offers the typed secret as the
// field's value. For text inputs in a password echo mode this installs an
// accessible interface that is named by the field's Accessible.name, is
// marked as a password edit, and gives away neither the text nor its length.
//
// Call after the first Qt Quick window exists (its own factory is installed
// then, and the factory installed last is asked first) and before it loads
// its content.
void installSecretInputAccessibility();

} // namespace parlevo::host
