#pragma once

class QWidget;

// Offers assistive technology only the controls the window shows, and has it
// read as a window.
// WORKAROUND: Qt lists a hidden child among a window's accessible children,
// marked invisible, and screen readers still walk into it; a window marked
// here leaves it out.
// Mark the window before anything asks for its accessible interface.
void OfferShownControlsOnly(QWidget* window);
