#pragma once
// The main window's login and rights commands "Användare...", "Logga ut",
// "Byt lösenord..." and "Behörighet...".
class DeskWindow;

void Anvndare1Click(DeskWindow& window);
void Loggaut1Click(DeskWindow& window);
void miChangePasswordClick(DeskWindow& window);
void Behrighet1Click(DeskWindow& window);
