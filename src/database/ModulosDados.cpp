/*
 * Owns the four global data modules in one static holder, each through a unique_ptr.
 * CriaModulosDados frees any earlier set, creates them in order and then attaches DMUteis to the
 * connection module's database. LiberaModulosDados destroys them with DMUteis first. Each accessor
 * goes through existente, so use before creation or after release throws instead of reaching a
 * null pointer.
 */
#include "database/ModulosDados.h"

#include <memory>
#include <stdexcept>

namespace {
struct Modulos
{
    QString pasta;
    std::unique_ptr<TDM1> dm1;
    std::unique_ptr<TDMUteis> dmUteis;
    std::unique_ptr<TDMListaBancos> dmListaBancos;
    std::unique_ptr<TDMConexao> dmConexao;
};

Modulos& modulos()
{
    static Modulos m;
    return m;
}

template <typename T> T& existente(const std::unique_ptr<T>& modulo)
{
    // Throws std::logic_error rather than returning a reference through a null pointer.
    if (!modulo)
        throw std::logic_error("os módulos de dados não foram criados");
    return *modulo;
}
} // namespace

void CriaModulosDados(const QString& pasta)
{
    // Calling this again first destroys the previous set in its safe order.
    LiberaModulosDados();
    Modulos& m = modulos();
    m.pasta = pasta;
    m.dm1 = std::make_unique<TDM1>();
    m.dmUteis = std::make_unique<TDMUteis>();
    m.dmListaBancos = std::make_unique<TDMListaBancos>();
    m.dmConexao = std::make_unique<TDMConexao>();
    // Queries of the earlier modules run on DBPostgres, which exists only now.
    m.dmUteis->LigaConexao(m.dmConexao->DBPostgres());
}

void LiberaModulosDados()
{
    Modulos& m = modulos();
    m.dmUteis.reset(); // its queries run on DBPostgres: they go first
    m.dmConexao.reset();
    m.dmListaBancos.reset();
    m.dm1.reset();
}

bool ModulosDadosCriados()
{
    // Tests only the connection module, the last one created.
    return modulos().dmConexao != nullptr;
}

QString PastaModulosDados()
{
    return modulos().pasta;
}

TDM1& DM1()
{
    return existente(modulos().dm1);
}

TDMUteis& DMUteis()
{
    return existente(modulos().dmUteis);
}

TDMListaBancos& DMListaBancos()
{
    return existente(modulos().dmListaBancos);
}

TDMConexao& DMConexao()
{
    return existente(modulos().dmConexao);
}
