#pragma once

#include "database/TDM1.h"
#include "database/TDMConexao.h"
#include "database/TDMListaBancos.h"
#include "database/TDMUteis.h"

#include <QString>

// The four global data modules, created by the entry in the system's order (TDM1, TDMUteis,
// TDMListaBancos, TDMConexao) and living until LiberaModulosDados. `pasta` is the folder of
// arquivo.ini and defaults.ini (empty: where AppFiles finds them). Creating them again frees
// the old ones first. User-interface thread only.
void CriaModulosDados(const QString& pasta = {});
// Frees them in the reverse order; nothing happens when they do not exist.
void LiberaModulosDados();
bool ModulosDadosCriados();
// The folder given to CriaModulosDados, for ArquivoIni (empty: looked up).
QString PastaModulosDados();

// Each accessor throws std::logic_error while the modules do not exist:
// DM1(), DMUteis(), DMListaBancos(), DMConexao() (declared with their classes).
