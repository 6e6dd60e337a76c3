#pragma once

#include "ifood/pedido/TiPedido.h"
#include "ifood/pedido/TiStatusLoja.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <ctime>

// Shared by the iFood model tests: fixtures, edits of JSON by path, and a full text dump of
// the model so that two results compare in one QCOMPARE.

// A fixture of tests/ifood/data, as read from disk.
QByteArray lerFixture(const QString& nome);

// A JSON value from its text ("5", "\"x\"", "null", "[]"); "<ausente>" gives undefined.
QJsonValue valorJson(const QString& texto);

// Sets the member or element at `caminho` ("payments/methods/0/cash", "" for the root) to
// `novo`; an undefined `novo` removes it. Missing objects on the way are created; a path
// through an array element that does not exist changes nothing.
QJsonValue alterado(const QJsonValue& raiz, const QString& caminho, const QJsonValue& novo);
QString textoAlterado(const QByteArray& documento, const QString& caminho, const QJsonValue& novo);

// Every path below `raiz`, in document order, with "" for the root itself.
QStringList caminhos(const QJsonValue& raiz);

// Every property, one per line, dates in ISO form with milliseconds.
QString descrever(const TiPedido& pedido);
QString descrever(const TiStatusLoja& status);

// Runs the tests in the time zone that their expected local times are written in.
// clang-format off
#define QV_IFOOD_TESTE_MAIN(Classe)                      \
    int main(int argc, char** argv)                      \
    {                                                    \
        qputenv("TZ", "America/Sao_Paulo");              \
        tzset();                                         \
        QCoreApplication app(argc, argv);                \
        Classe teste;                                    \
        return QTest::qExec(&teste, argc, argv);         \
    }
// clang-format on
