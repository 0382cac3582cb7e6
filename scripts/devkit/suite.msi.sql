-- Run by assemble.sh on the MSI that wixl made from suite.wxs.in, one query
-- per line (msibuild -q): what wixl has no element for.
--
-- Glimmo's options key, HKEY_LOCAL_MACHINE (root 2) Software\Ostrova Quenby\Glimmo
-- as Glimmo names it, created lasting at installation ("*": created when
-- missing, removed with its values at removal). Glimmo writes into a key
-- that exists as it is, so the options stored there last.
INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('GlimmoOptionsKey', 2, 'Software\Ostrova Quenby\Glimmo', '*', 'GlimmoOptionsKey')
DELETE FROM `CreateFolder` WHERE `Component_` = 'GlimmoOptionsKey'
-- The key's feature is left out when Glimmo has stored options already: its
-- key then exists, volatile when Glimmo created it, and nothing lasting can
-- be created beside it. The installer records the feature's state, so a
-- removal takes out the key only where the installation created it.
CREATE TABLE `Condition` (`Feature_` CHAR(38) NOT NULL, `Level` SHORT NOT NULL, `Condition` CHAR(255) PRIMARY KEY `Feature_`, `Level`)
INSERT INTO `Condition` (`Feature_`, `Level`, `Condition`) VALUES ('GlimmoOptions', 0, '(GLIMMOFITTOPAGE OR GLIMMOCENTER OR GLIMMOENTIREWINDOW) AND NOT Installed')
-- wixl schedules the registry actions only for registry rows of its own.
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveRegistryValues', 2600)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteRegistryValues', 5000)
-- The maker's folder is a folder of the installation (made, and taken out
-- at removal when empty) only where the install folder lies inside it: a
-- folder given on the command line elsewhere leaves Program Files alone.
UPDATE `Component` SET `Condition` = 'INSTALLDIR ~<< CompanyFolder' WHERE `Component` = 'CompanyFolderEntry'
