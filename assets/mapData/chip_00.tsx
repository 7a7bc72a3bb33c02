<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="chip_00" tilewidth="128" tileheight="128" tilecount="64" columns="8">
 <image source="chip_00.png" width="1024" height="1024"/>
 <tile id="0">
  <properties>
   <property name="id" value="0"/>
   <property name="isDestroy" value="0"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="0"/>
   <property name="isPass" value="1"/>
   <property name="life" value="0"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_00_path"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="0"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="id" value="1"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_01"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="id" value="2"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_02"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="id" value="4"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="3"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_04"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="id" value="5"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="1"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_05"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="id" value="6"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="1"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_06"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="id" value="7"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="1"/>
   <property name="fileName" value="chip_block_07"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="id" value="8"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="5"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_08"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="id" value="9"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="1"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="3"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_09"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="9">
  <properties>
   <property name="id" value="10"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="2"/>
   <property name="fileName" value="chip_block_10"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="id" value="32"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="3"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_32"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="id" value="33"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="3"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_33"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="id" value="36"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="3"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_36"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="id" value="37"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="3"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_37"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="id" value="49"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_49"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="id" value="38"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_38"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="id" value="47"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_47"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="id" value="41"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_41"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="id" value="44"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_44"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="id" value="3"/>
   <property name="isDestroy" value="0"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="1"/>
   <property name="life" value="0"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="3"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_fountain"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="0"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="id" value="0"/>
   <property name="isDestroy" value="0"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="0"/>
   <property name="isPass" value="1"/>
   <property name="life" value="0"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="1"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_00_path"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="0"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="id" value="11"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_treasurebox_0"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="id" value="12"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_plantcapsule_0"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="23">
  <properties>
   <property name="id" value="13"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_animalcapsule_0"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="id" value="14"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="5"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="1"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_item_14"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="id" value="15"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_item_15"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="id" value="16"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="1"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="2"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_item_16"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="id" value="31"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_31"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="id" value="34"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_34"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="id" value="52"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="99"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_goal_52"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="id" value="53"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="99"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_goal_53"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="id" value="54"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="99"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_goal_54"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="32">
  <properties>
   <property name="id" value="55"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="99"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_goal_55"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="33">
  <properties>
   <property name="id" value="101"/>
   <property name="isDestroy" value="0"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_101"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="34">
  <properties>
   <property name="id" value="39"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_39"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="1"/>
  </properties>
 </tile>
 <tile id="35">
  <properties>
   <property name="id" value="1"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="1"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_fire"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="36">
  <properties>
   <property name="id" value="1"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="5"/>
   <property name="attribute" value="2"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_ice"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="37">
  <properties>
   <property name="id" value="1"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="3"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_thunder"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="38">
  <properties>
   <property name="id" value="1"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="2"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="5"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="0"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="1"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_block_fever"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="0"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="39">
  <properties>
   <property name="id" value="61"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="3"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="3"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_monster_61"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="1"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="40">
  <properties>
   <property name="id" value="62"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="3"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="3"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_monster_62"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="1"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="1"/>
  </properties>
 </tile>
 <tile id="41">
  <properties>
   <property name="id" value="63"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="3"/>
   <property name="isPass" value="1"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="1.5"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_monster_63"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="1"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="42">
  <properties>
   <property name="id" value="64"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="3"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="2"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_monster_64"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="1"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="43">
  <properties>
   <property name="id" value="65"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="3"/>
   <property name="isPass" value="0"/>
   <property name="life" value="1"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="2"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_monster_65"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="1"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
 <tile id="44">
  <properties>
   <property name="id" value="66"/>
   <property name="isDestroy" value="1"/>
   <property name="isMagicDestroy" value="0"/>
   <property name="tileType" value="3"/>
   <property name="isPass" value="0"/>
   <property name="life" value="2"/>
   <property name="attribute" value="0"/>
   <property name="condition" value="0"/>
   <property name="sendtime" value="0"/>
   <property name="anti" value="0"/>
   <property name="mytime" value="4"/>
   <property name="state" value="0"/>
   <property name="tranceId" value="0"/>
   <property name="feverType" value="0"/>
   <property name="manaType" value="0"/>
   <property name="goldType" value="0"/>
   <property name="secretType" value="0"/>
   <property name="fileName" value="chip_monster_66"/>
   <property name="isAttack" value="0"/>
   <property name="power" value="1"/>
   <property name="physicsBody" value="1"/>
   <property name="isDynamic" value="0"/>
  </properties>
 </tile>
</tileset>
