#pragma once

// The shared routines of the standard forms, one header for all of them.
#include "forms/AcoesLista.h"
#include "forms/AjudaFormulario.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/EditarColunasLista.h"
#include "forms/FiltroLista.h"
#include "forms/FiltroListaGrade.h"
#include "forms/OrdenacaoLista.h"
#include "forms/PermissaoGrade.h"
#include "forms/PesquisaPadrao.h"
#include "forms/Sequencia.h"
#include "forms/TParametroC.h"
#include "forms/VerificacaoCampos.h"
