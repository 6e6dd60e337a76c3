/*
 * Keeps the panel, the data source and a grid layout over the panel, which adiciona fills one row
 * at a time.
 */
#include "modules/CamposCadastro.h"

CamposCadastro::CamposCadastro(QWidget* painel, DataSource* dados)
    : m_painel(painel), m_dados(dados), m_layout(new QGridLayout(painel))
{}
