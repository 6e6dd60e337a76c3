#pragma once

// Makes every module's list statement known to reports (ListaDoModulo); called once at
// start-up by the program and by the command that prints a report.
void RegistraListasModulos();
